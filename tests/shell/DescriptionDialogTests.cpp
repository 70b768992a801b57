// The patient and recording description dialog: the texts it builds, the
// rules that keep it open, and the remembered lists it reorders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"
#include "settings/ProfileFile.h"
#include "shell/CDescriptionDialog.h"
#include "support/TestDoubles.h"

namespace ondrix {
namespace {

// A configuration with three patients, most recently used P003, P001, P002,
// and the dialog opened on 5 January 2024 at 14:25:07.
class Description : public testing::Test {
  protected:
    // mkstemp gives the file a unique name, and the file is then rewritten through that path.
    // Order=3,1,2 makes P003 the most recent entry. Only patient 2 has sex, birth-date and name
    // keys, so only P002 brings details when it is chosen.
    void SetUp() override {
        char name[] = "/tmp/ondrix-desc-XXXXXX";
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path = name;
        std::ofstream(path) << "[Patients]\nNumberOf=3\nOrder=3,1,2,\npat001=P001\npat002=P002\n"
                               "pat003=P003\npat002Sex=1\npat002Year=1960\npat002Month=3\n"
                               "pat002Day=9\npat002Name=Bo Lind\n";
    }
    // Removes the configuration file. The dialog is a member, so it lives until the fixture itself
    // is destroyed.
    void TearDown() override { ::unlink(path.c_str()); }

    // The fixed open time keeps every date text the same from run to run. A new dialog replaces
    // and destroys the previous one, which lets a test reopen it inside a loop. expSubFolder
    // decides whether an investigation code is required.
    CDescriptionDialog& Open(bool expSubFolder = true) {
        LocalTime opened;
        opened.year = 2024;
        opened.month = 1;
        opened.day = 5;
        opened.hour = 14;
        opened.minute = 25;
        opened.second = 7;
        dialog = std::make_unique<CDescriptionDialog>(path, expSubFolder, prompt, opened);
        return *dialog;
    }
    // Setting the edit text alone changes nothing. CommitTyped is what moves or adds the list
    // entry, fills in a known patient's details and applies the printable-ASCII rule.
    void Type(CDescriptionDialog::ListIndex list, const QString& text) {
        dialog->ListBox(list).setEditText(text);
        dialog->CommitTyped(list);
    }
    // Reads the whole file back so a test can search for the keys the dialog wrote on accept.
    std::string Config() const {
        std::stringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    std::string path;
    // Every question is answered Ok, and each shown text is recorded so tests can compare the
    // exact messages.
    test::ScriptedPrompt prompt{PromptAnswer::Ok};
    std::unique_ptr<CDescriptionDialog> dialog;
};

// The dialog was opened at 14:25:07 on 5 January 2024, so the header reads "05-JAN-2024 14.25.07":
// two-digit day, upper-case month abbreviation, and dots between the time fields.
TEST_F(Description, BuildsTheHeaderTexts) {
    CDescriptionDialog& d = Open();
    EXPECT_EQ(d.DateAndTimeText().toStdString(), "05-JAN-2024 14.25.07");
    Type(CDescriptionDialog::kPatients, "P001");
    // Sex index 0 prints as F, and month index 4 prints as MAY, so the month list starts at JAN.
    d.SexBox().setCurrentIndex(0);
    d.DayBox().setValue(2);
    d.MonthBox().setCurrentIndex(4);
    d.YearBox().setValue(1951);
    d.NameBox().setText("Anna Berg");
    Type(CDescriptionDialog::kInvCodes, "VEP 1");
    Type(CDescriptionDialog::kEquipment, "AMP2");
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(prompt.ShownTexts().empty());
    // The patient text is the code, the sex letter, the birth date as DD-MMM-YYYY and the name
    // with spaces turned into underscores, each followed by one space.
    EXPECT_EQ(d.Description().patientText, "P001 F 02-MAY-1951 Anna_Berg ");
    // The investigation code also has its space replaced by an underscore. The X between it and
    // the equipment code is fixed text.
    EXPECT_EQ(d.Description().recordingText, "Startdate 05-JAN-2024 VEP_1 X AMP2 ");
    // startDate uses dd.mm.yy from the open time. investigationCode keeps the code exactly as
    // typed, space included.
    EXPECT_EQ(d.Description().startDate, "05.01.24");
    EXPECT_EQ(d.Description().patientCode, "P001");
    EXPECT_EQ(d.Description().investigationCode, "VEP 1");
}

// The arrows of the birth day run 1 ... 31 and those of the year 1900 ...
// 2200; a blank field (0) starts at the first value of its range.
TEST_F(Description, BirthdateArrowsKeepToTheirRanges) {
    CDescriptionDialog& d = Open();
    // The cases hold references to the spin boxes, so one table covers both the day and the year.
    struct Case {
        const char* what;
        QSpinBox& box;
        int from, steps, to;
    };
    const Case cases[] = {
        {"blank day up", d.DayBox(), 0, 1, 1},
        {"blank day down", d.DayBox(), 0, -1, 1},
        {"day 1 down", d.DayBox(), 1, -1, 1},
        {"day 30 up 5", d.DayBox(), 30, 5, 31},
        {"blank year up", d.YearBox(), 0, 1, 1900},
        {"blank year down", d.YearBox(), 0, -1, 1900},
        {"year 1900 down", d.YearBox(), 1900, -1, 1900},
        {"year 1951 up", d.YearBox(), 1951, 1, 1952},
        {"year 2200 up", d.YearBox(), 2200, 1, 2200},
        {"typed year 1750 up", d.YearBox(), 1750, 1, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.box.setValue(c.from);
        // Checking that the value was set shows that 0 and 1750 are accepted as values. Stepping
        // is therefore tested from blank and out-of-range starting points, not only from values
        // inside the range.
        ASSERT_EQ(c.box.value(), c.from);
        c.box.stepBy(c.steps);
        // Stepping clamps at each end: 30 plus 5 stops at 31, and 2200 up stays at 2200. A start
        // below the range jumps to the range's first value, so 1750 up gives 1900, not 1751.
        EXPECT_EQ(c.box.value(), c.to);
    }
    // Blank still reads as "not given".
    d.YearBox().setValue(0);
    // The value 0 is displayed as a single space rather than a number.
    EXPECT_EQ(d.YearBox().text(), " ");
}

TEST_F(Description, RefusesToCloseWithoutTheCodes) {
    struct Case {
        const char* code;
        const char* investigation;
        bool expSubFolder;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"  ", "VEP", true, "Patient code must be selected!"},
        {"P009", "", true, "Investigation code\n (type of experiment) \nmust be selected!"},
        {"P009", "   ", true, "Investigation code\n (type of experiment) \nmust be selected!"},
        {"P009", "", false, nullptr},
    };
    // The prompt is cleared and the dialog reopened for each case, so ShownTexts holds only that
    // case's messages.
    for (const Case& c : cases) {
        prompt.Clear();
        CDescriptionDialog& d = Open(c.expSubFolder);
        // A code made only of spaces counts as no code at all.
        Type(CDescriptionDialog::kPatients, c.code);
        Type(CDescriptionDialog::kInvCodes, c.investigation);
        d.accept();
        // An empty investigation code is refused only when expSubFolder is true. The last case,
        // with false, closes without any message.
        if (c.message == nullptr) {
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.code;
            EXPECT_TRUE(prompt.ShownTexts().empty());
        } else {
            EXPECT_NE(d.result(), QDialog::Accepted) << c.code << "/" << c.investigation;
            // Exactly one message is shown; the dialog does not list every missing field at once.
            EXPECT_EQ(prompt.ShownTexts(), std::vector<std::string>{c.message});
        }
    }
    // The spaces-only code never became an entry.
    EXPECT_EQ(Config().find("pat004=  "), std::string::npos);
}

TEST_F(Description, TypedCodeInTheListMovesToTheTopWithItsId) {
    CDescriptionDialog& d = Open(false);
    Type(CDescriptionDialog::kPatients, "P002");
    const RememberedList& patients = d.List(CDescriptionDialog::kPatients);
    // Choosing an existing code moves its entry rather than adding one: the count stays 3 and the
    // id stays 2.
    ASSERT_EQ(patients.NumberOf(), 3);
    EXPECT_EQ(patients.Items().front().id, 2);
    EXPECT_EQ(patients.Items().front().text, "P002");
    // Its details come with it.
    EXPECT_EQ(d.NameBox().text().toStdString(), "Bo Lind");
    // pat002Month=3 selects index 3, which prints as APR in the text below.
    EXPECT_EQ(d.MonthBox().currentIndex(), 3);
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Order is written on accept. P002 is taken out of 3,1,2 and put first, giving 2,3,1.
    EXPECT_NE(Config().find("Order=2,3,1,"), std::string::npos) << Config();
    // pat002Sex=1 prints as M.
    EXPECT_EQ(d.Description().patientText, "P002 M 09-APR-1960 Bo_Lind ");
}

TEST_F(Description, NewPatientIsSavedWithItsDetails) {
    CDescriptionDialog& d = Open(false);
    Type(CDescriptionDialog::kPatients, "P010");
    // A new code takes the next free id, 4, after the three stored patients.
    EXPECT_EQ(d.List(CDescriptionDialog::kPatients).Items().front().id, 4);
    d.DayBox().setValue(31);
    d.MonthBox().setCurrentIndex(1);
    d.YearBox().setValue(1799);
    d.accept();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Sex was never chosen and neither was a name. With day 31, month index 1 and year 1799, the
    // sex, birth-date and name fields each print as X.
    EXPECT_EQ(d.Description().patientText, "P010 X X X ");
    const std::string config = Config();
    EXPECT_NE(config.find("pat004=P010"), std::string::npos) << config;
    // The raw day is still saved even though the text shows no date. The new id is placed in front
    // of the old order.
    EXPECT_NE(config.find("pat004Day=31"), std::string::npos) << config;
    EXPECT_NE(config.find("Order=4,3,1,2,"), std::string::npos) << config;
}

TEST_F(Description, TextRuleRefusesCharactersOutsidePrintableAscii) {
    CDescriptionDialog& d = Open(false);
    // The typed code contains a character outside codes 32–126, so the commit is refused before
    // any list change.
    Type(CDescriptionDialog::kPatients, QString::fromUtf8("P\xc3\xa9"));
    const std::string rule =
        "Only US-ASCII printable charecters\nwith codes 32-126 (0x20-7E)\nare allowed";
    EXPECT_EQ(prompt.ShownTexts(), std::vector<std::string>{rule});
    // The refused code added no entry to the list.
    EXPECT_EQ(d.List(CDescriptionDialog::kPatients).NumberOf(), 3);
    prompt.Clear();
    Type(CDescriptionDialog::kPatients, "P011");
    // The name field is checked at accept rather than on commit. A name outside printable ASCII
    // keeps the dialog open and shows the same rule.
    d.NameBox().setText(QString::fromUtf8("J\xc3\xb6rg"));
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.ShownTexts(), std::vector<std::string>{rule});
}

}  // namespace
}  // namespace ondrix
