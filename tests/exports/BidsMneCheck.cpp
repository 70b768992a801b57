// MNE-Python reads each kind of recording and its de-identified copy in a
// BIDS dataset alike, and names the channels the channels table lists. Run
// by mne-compare.sh, which names the interpreter and the script.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "exports/BidsExport.h"
#include "exports/BidsRecordings.h"
#include "support/FileText.h"

namespace ondrix::test {
namespace {

// Exports each of the five recordings as its own run of subject 01, task rest, into one dataset
// root. It then hands the original file, the exported BDF and that run's channels table to the
// Python script, and fails a run whose script exits nonzero, showing what the script printed.
TEST(BidsMneCheck, TheCopyReadsAsTheOriginal) {
    const char* python = std::getenv("ONDRIX_MNE_PYTHON");
    const char* script = std::getenv("ONDRIX_MNE_SCRIPT");
    // A fatal assertion ends the test here, before any recording is made, when either variable is
    // unset.
    ASSERT_TRUE(python != nullptr && script != nullptr) << "run through mne-compare.sh";
    TempFolder dir;
    const std::string files[] = {
        RecordContinuous(dir / "cont.bdf", true).path,
        RecordContinuous(dir / "plain.bdf", false).path,
        RecordGated(dir / "gated.bdf").path,
        RecordTriggered(dir / "trig.bdf").path,
        RecordAnnotated(dir / "notes.bdf", {{1, {100, "block 1 start"}}, {6, {2048 + 5, "late"}}})
            .path,
    };
    int run = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        BidsExportOptions options;
        options.root = dir / "dataset";
        options.subject = "01";
        options.task = "rest";
        // The pre-increment numbers the runs 1 to 5 in array order, so the five exports land in
        // distinct runs instead of sharing one run's files.
        options.run = std::to_string(++run);
        const BidsExportResult result = BidsExport::Export(file, options);
        ASSERT_TRUE(result.ok) << result.message;
        // The stem is built from the same options the export used, so appending "_channels.tsv"
        // names this run's channels table.
        const std::string stem = options.root + "/" + BidsExport::RunFolder(options) + "/" +
                                 BidsExport::RunStem(options);
        // Single quotes keep paths with spaces as one argument each. Both output streams go to one
        // file that each run overwrites, so a failure shows only its own run's output.
        const std::string command = std::string("'") + python + "' '" + script + "' '" + file +
                                    "' '" + result.bdfPath + "' '" + stem + "_channels.tsv' >'" +
                                    (dir / "out") + "' 2>&1";
        const int status = std::system(command.c_str());
        // A script killed by a signal fails too, since WIFEXITED is false for it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(dir / "out");
    }
}

}  // namespace
}  // namespace ondrix::test
