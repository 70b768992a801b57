// The BIDS export dialog: OK closes it only with labels a dataset allows,
// and says why otherwise.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "shell/CBidsExportDialog.h"

namespace ondrix {
namespace {

// Each case fills the five edits in their child order, then presses OK. An empty problem means the
// dialog must accept; otherwise it must stay open and Problem() must contain the given fragment.
// The " 01 " case is accepted and Options().subject still reads "01", so spaces around a label are
// expected to be trimmed.
TEST(BidsExportDialog, OkClosesOnlyWithValidLabels) {
    const struct {
        std::vector<const char*> fields;  // root, subject, session, task, run
        const char* problem;              // empty: accepted
    } cases[] = {
        {{"/data/study", "01", "", "rest", ""}, ""},
        {{"/data/study", " 01 ", "A", "vep", "2"}, ""},
        {{"", "01", "", "rest", ""}, "Choose the dataset folder."},
        {{"/data/study", "", "", "rest", ""}, "The subject is missing"},
        {{"/data/study", "01", "", "", ""}, "The task is missing"},
        {{"/data/study", "../01", "", "rest", ""}, "not a BIDS label"},
        {{"/data/study", "01", "pre test", "rest", ""}, "not a BIDS label"},
        {{"/data/study", "01", "", "rest_1", ""}, "not a BIDS label"},
        {{"/data/study", "01", "", "rest", "two"}, "not a run number"},
    };
    for (const auto& c : cases) {
        // A fresh dialog per case, so no text or result from the previous case carries over.
        CBidsExportDialog dialog("rec", "", nullptr);
        const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        // The test relies on exactly five line edits in the order root, subject, session, task,
        // run. ASSERT ends the test otherwise, rather than indexing past the list.
        ASSERT_EQ(edits.size(), 5);
        for (int i = 0; i < 5; ++i) edits[i]->setText(c.fields[static_cast<std::size_t>(i)]);
        dialog.accept();
        const std::string problem = dialog.Problem().toStdString();
        // An empty problem string marks a case that must be accepted.
        if (*c.problem == '\0') {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.fields[1] << ": " << problem;
            EXPECT_EQ(dialog.Options().subject, "01");
        } else {
            EXPECT_NE(dialog.result(), QDialog::Accepted) << c.problem;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
}  // namespace ondrix
