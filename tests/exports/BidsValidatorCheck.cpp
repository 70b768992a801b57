// The official BIDS validator over datasets built by "ondrix-bdf bids" from
// simulator recordings of every kind. Run by bids-validator.sh, which names
// the validator in ONDRIX_BIDS_VALIDATOR.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "exports/BidsRecordings.h"
#include "support/FileText.h"

namespace ondrix::test {
namespace {

// The exit code is -1 when the command did not exit normally.
struct CommandRun {
    int exitCode = -1;
    std::string out;
};

// Wraps each argument in single quotes, joins them with spaces and sends both output streams to
// dir/out. For example, {"a", "b c"} becomes 'a' 'b c' >'<dir>/out' 2>&1. The first argument is
// the program to run. Every call overwrites the same file, so the returned text belongs to this
// command alone.
CommandRun Command(const TempFolder& dir, const std::vector<std::string>& args) {
    std::string command;
    for (const std::string& arg : args) command += "'" + arg + "' ";
    command += ">'" + (dir / "out") + "' 2>&1";
    const int status = std::system(command.c_str());
    // The status from std::system is a wait status, so it is decoded rather than compared
    // directly.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir / "out")};
}

class BidsValidatorCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("ONDRIX_BIDS_VALIDATOR");
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_NE(path, nullptr) << "run through bids-validator.sh";
        validator = path;
    }

    // Runs the built tool's bids subcommand on one file into root. Labels such as --subject and
    // --task follow --root unchanged. ONDRIX_BIN_DIR is a string literal joined to the tool name
    // at compile time.
    void Export(const std::string& file, const std::string& root,
                const std::vector<std::string>& labels) {
        std::vector<std::string> args = {ONDRIX_BIN_DIR "/ondrix-bdf", "bids", file, "--root",
                                         root};
        args.insert(args.end(), labels.begin(), labels.end());
        const CommandRun run = Command(dir, args);
        // A nonzero exit reports the tool's own output as the failure message.
        ASSERT_EQ(run.exitCode, 0) << run.out;
    }

    // No error: exit code 0 and an empty error list in the JSON report.
    void ExpectValid(const std::string& root) {
        const CommandRun run = Command(dir, {validator, root, "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        // The literal needs compact JSON with no space around the colon or inside the brackets, so
        // any other formatting of the report fails this check.
        EXPECT_NE(run.out.find("\"errors\":[]"), std::string::npos) << run.out;
    }

    TempFolder dir;
    std::string validator;
};

// The four recordings are made once. Each is exported alone into a root named after its kind, with
// differing labels: session and run, a 60 Hz line frequency, and kept identity. Then all four go
// into one shared root.
TEST_F(BidsValidatorCheck, EveryKindOfRecordingMakesAValidDataset) {
    const std::string continuous = RecordContinuous(dir / "cont.bdf", true).path;
    const std::string plain = RecordContinuous(dir / "plain.bdf", false).path;
    const std::string gated = RecordGated(dir / "gated.bdf").path;
    const std::string triggered = RecordTriggered(dir / "trig.bdf").path;

    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> labels;
    } singles[] = {
        {"continuous", continuous, {"--subject", "01", "--task", "oddball"}},
        {"plain", plain, {"--subject", "01", "--session", "1", "--task", "rest", "--run", "1"}},
        {"gated", gated, {"--subject", "A", "--task", "gated", "--line-freq", "60"}},
        {"triggered", triggered, {"--subject", "01", "--task", "vep", "--keep-identity"}},
    };
    for (const auto& single : singles) {
        // Names the kind in every failure raised inside this iteration.
        SCOPED_TRACE(single.name);
        const std::string root = dir / single.name;
        Export(single.file, root, single.labels);
        ExpectValid(root);
    }

    // Two subjects with two runs each, of different kinds, in one root.
    const std::string root = dir / "study";
    // Subject 01 gets the continuous and gated recordings as runs 1 and 2, and subject 02 the
    // triggered and plain ones. Validation runs once, after all four exports, so it checks the
    // dataset with both subjects together.
    Export(continuous, root, {"--subject", "01", "--task", "vep", "--run", "1"});
    Export(gated, root, {"--subject", "01", "--task", "vep", "--run", "2"});
    Export(triggered, root, {"--subject", "02", "--task", "vep", "--run", "1"});
    Export(plain, root, {"--subject", "02", "--task", "vep", "--run", "2"});
    ExpectValid(root);
}

}  // namespace
}  // namespace ondrix::test
