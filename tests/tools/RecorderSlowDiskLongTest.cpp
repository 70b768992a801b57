// ondrix-rec in real time at mode 16 with every channel while one of its
// syncs is held 4 s from outside the process, as a USB disk or a busy file
// system holds it: acquisition never waits for the disk, and the file holds
// every sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 2048;
constexpr int kSeconds = 20;
constexpr const char* kStrace = "/usr/bin/strace";

// strace stops the recorder only at fdatasync (seccomp filter) and delays
// the entry of its `when`-th call by `delayUs` microseconds.
std::vector<std::string> Traced(const std::string& log, int delayUs, int when,
                                const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all = {
        "-f",
        "--seccomp-bpf",
        "-qq",
        "-o",
        log,
        "-e",
        "signal=none",
        "-e",
        "trace=fdatasync",
        "-e",
        "inject=fdatasync:delay_enter=" + std::to_string(delayUs) + ":when=" + std::to_string(when),
        program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

TEST(RecorderSlowDiskLongTest, OneSyncHeldFourSecondsAtMode16LosesNoSample) {
    TempFolder home;
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << kStrace << " is not installed";
    // ptrace may be forbidden here (a container, yama): then nothing can be held.
    const ChildResult probe =
        ChildRun::Run(home, kStrace, Traced(home / "probe.log", 1, 1, "/bin/true", {}));
    if (probe.exitCode != 0) {
        GTEST_SKIP() << "strace cannot trace a child here (ptrace not permitted?): " << probe.err;
    }

    const std::string out = home / "run.bdf";
    const std::string log = home / "strace.log";
    const std::vector<std::string> args = {"--out",
                                           out,
                                           "--seconds",
                                           std::to_string(kSeconds),
                                           "--manual-write",
                                           "--record-ms",
                                           "1000",
                                           "--modules",
                                           "76",
                                           "--channels",
                                           "A1-H32,EXG1-EXG352"};
    const ChildResult run = ChildRun::Run(
        home, kStrace, Traced(log, 4'000'000, 3, ChildRun::Program("ondrix-rec"), args),
        SimSettings(home, {{"Mode", "16"}, {"Seed", "5"}}));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // The third record's sync was the one held.
    EXPECT_NE(ReadText(log).find("(DELAYED)"), std::string::npos) << ReadText(log);

    const ChildResult verify = BdfTool(home, {"verify", out});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    ASSERT_EQ(rec.File().Channels().size(), 608u);
    EXPECT_EQ(rec.Opened().headerRecordCount, rec.Opened().recordsFound);
    EXPECT_EQ(rec.Records(), ValuesRecorded(run) / kRate);
    EXPECT_NEAR(static_cast<double>(rec.Records()), kSeconds, 1.0);

    std::vector<int> words;
    for (const RecordChannel& c : rec.File().Channels())
        words.push_back(WordOf(c.channelIndex, 608));
    const auto first = FindFrame(words[0], FirstValues(rec, 0, 8), kSeconds * kRate);
    ASSERT_TRUE(first.has_value()) << "the first record is none of the simulator's frames";
    ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], *first + k); },
                           [&](int64_t k) { return SimInputs(*first + k); }});
    ReportRun("mode 16, 608 channels, one sync held 4 s", run, rec.Records(), kRate);
}

}  // namespace
}  // namespace ondrix::test
