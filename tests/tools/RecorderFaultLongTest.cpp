// ondrix-rec in real time when things go wrong: amplifier faults in the
// middle of a run, a stop by signal, output nobody reads, the file's name
// taken while recording, and a recorder killed outright.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "recording/RecordingTexts.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 2048;  // mode 4
constexpr int kRecordSamples = kRate / 2;
// Far into the run: the recorder has been recording for a few seconds.
constexpr int64_t kFaultFrame = 5 * kRate;

const std::vector<std::string> kRun = {"--seconds",  "60",     "--modules",      "4",
                                       "--channels", "A1-A32", "--manual-write", "--record-ms",
                                       "500"};

// The header size field of a file, once the header is on disk.
int64_t HeaderSize(const std::string& path) {
    const std::string head = ReadText(path).substr(0, 256);
    return head.size() == 256 ? std::stoll(head.substr(184, 8)) : -1;
}

class RecorderFaultLongTest : public ::testing::Test {
  protected:
    // `seconds` replaces the run's 60 s; `outUnread` as in ChildRun.
    ChildResult Record(const std::vector<std::pair<std::string, std::string>>& sim,
                       const ChildRun::Watch& watch = {}, bool outUnread = false,
                       const std::string& seconds = "60") {
        std::filesystem::remove(out);
        std::vector<std::string> args = {"--out", out};
        args.insert(args.end(), kRun.begin(), kRun.end());
        args[3] = seconds;
        return ChildRun::Run(home, ChildRun::Program("ondrix-rec"), args, SimSettings(home, sim),
                             watch, std::chrono::seconds(150), {}, outUnread);
    }

    // Every record the file holds continues the simulator's stream from the
    // first recorded frame, which is returned.
    int64_t ExpectIntact(RecordedFile& rec) {
        const std::vector<RecordChannel>& channels = rec.File().Channels();
        std::vector<int> words;
        for (const RecordChannel& c : channels) words.push_back(WordOf(c.channelIndex, 232));
        const auto first = FindFrame(words[0], FirstValues(rec, 0, 8), 60 * kRate);
        EXPECT_TRUE(first.has_value()) << "the first record is none of the simulator's frames";
        if (!first) return -1;
        ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], *first + k); },
                               [&](int64_t k) { return SimInputs(*first + k); }});
        return *first;
    }

    // Watches the file and does `act` once it holds `records` records.
    ChildRun::Watch After(int records, std::function<void(pid_t)> act) {
        return [this, records, act, done = false](pid_t pid) mutable {
            if (done) return;
            const int64_t header = HeaderSize(out);
            if (header < 0) return;
            const int64_t recordBytes = (64 + 33 * kRecordSamples) * 3;
            std::error_code error;
            const auto size = static_cast<int64_t>(std::filesystem::file_size(out, error));
            if (!error && size >= header + records * recordBytes) {
                act(pid);
                done = true;
            }
        };
    }
    ChildRun::Watch SignalAfter(int records, int signal) {
        return After(records, [signal](pid_t pid) { kill(pid, signal); });
    }

    // The file verifies, its header counts the records it holds, and they
    // are the simulator's stream.
    void ExpectComplete(const std::string& path, int64_t atLeast) {
        const ChildResult verify = BdfTool(home, {"verify", path});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        RecordedFile rec(path);
        ASSERT_TRUE(rec.Ok());
        EXPECT_EQ(rec.Opened().headerRecordCount, rec.Opened().recordsFound);
        EXPECT_EQ(rec.Opened().trailingBytes, 0);
        EXPECT_GE(rec.Records(), atLeast);
        ExpectIntact(rec);
    }

    TempFolder home;
    const std::string out = home / "run.bdf";
};

TEST_F(RecorderFaultLongTest, AFaultMidRunEndsItWithTheRecordsCompletedBeforeIt) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> sim;
        const char* text;
    } faults[] = {
        {"sync error", {{"SyncErrorAtFrame", std::to_string(kFaultFrame)}}, "Synch lost"},
        {"mode change",
         {{"ModeChangeAtFrame", std::to_string(kFaultFrame)}, {"ModeChangeTo", "0"}},
         "Mode changed"},
        {"stalled pointer", {{"StallAtFrame", std::to_string(kFaultFrame)}}, "No cord or power"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        const ChildResult run = Record(fault.sim);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(fault.text), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(std::string("ended by a cycle error: ") + fault.text),
                  std::string::npos)
            << run.out;

        const ChildResult verify = BdfTool(home, {"verify", out});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        RecordedFile rec(out);
        ASSERT_TRUE(rec.Ok());
        EXPECT_EQ(rec.Opened().headerRecordCount, rec.Opened().recordsFound);
        EXPECT_EQ(rec.Opened().trailingBytes, 0);
        // Exactly the records completed from what was delivered, none after the fault.
        EXPECT_EQ(rec.Records(), ValuesRecorded(run) / kRecordSamples);
        EXPECT_GE(rec.Records(), 3);
        const int64_t first = ExpectIntact(rec);
        EXPECT_LE(first + rec.Records() * kRecordSamples, kFaultFrame);
    }
}

TEST_F(RecorderFaultLongTest, AStopSignalStopsAfterTheRecordInProgressAndCompletesTheHeader) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // The flags show in the progress lines.
        const bool flags = signal == SIGTERM;
        const ChildResult run =
            Record({{"Mode", "4"}, {"Battery", flags ? "1" : "0"}, {"CMS", flags ? "1" : "0"}},
                   SignalAfter(3, signal));
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // Then the file: what becomes of the signal, its size, the time its disk holds.
        const std::string file =
            R"(  state (writing|paused)  size \d+(\.\d+)? [kMGTPE]?B  left \d+ (h \d+ min|min \d+ s|s)\n)";
        const std::regex progress((flags
                                       ? R"(s  frames \d+  records \d+  mode 4  BAT low  CMS out)"
                                       : R"(s  frames \d+  records \d+  mode 4  BAT ok  CMS ok)") +
                                  file);
        EXPECT_TRUE(std::regex_search(run.out, progress)) << run.out;
        const ChildResult verify = BdfTool(home, {"verify", out});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        RecordedFile rec(out);
        ASSERT_TRUE(rec.Ok());
        EXPECT_EQ(rec.Opened().headerRecordCount, rec.Opened().recordsFound);
        EXPECT_EQ(rec.Records(), ValuesRecorded(run) / kRecordSamples);
        EXPECT_GE(rec.Records(), 3);
        EXPECT_LT(rec.Records(), 20);  // stopped long before the 60 s asked for
        ExpectIntact(rec);
    }
}

// Output nobody reads any more (`| head`, a dropped session) stops only the
// printing: the run records its seconds and completes the header.
TEST_F(RecorderFaultLongTest, OutputNobodyReadsDoesNotEndTheRecording) {
    const ChildResult run = Record({{"Mode", "4"}}, {}, true, "3");
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0);
    ExpectComplete(out, 3);
}

// The name of the file taken while recording: the file, wherever it went,
// ends with its count; what now has its name is not written.
TEST_F(RecorderFaultLongTest, ANameLeadingElsewhereEndsTheFileWithItsCount) {
    const std::string moved = home / "run.old";
    const std::string other = home / "other.txt";
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"moved and an empty file put in its place", false},
                 {"moved and a link put in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(moved);
        std::filesystem::remove(other);
        WriteText(other, "another file");
        const ChildResult run = Record({{"Mode", "4"}}, After(3, [&](pid_t) {
                                           std::filesystem::rename(out, moved);
                                           if (c.link) {
                                               std::filesystem::create_symlink(other, out);
                                           } else {
                                               WriteText(out, "");
                                           }
                                       }));
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(
            run.out.find(std::string("ended by a file error: ") + RecordingTexts::kFileReplaced),
            std::string::npos)
            << run.out;
        ExpectComplete(moved, 3);
        EXPECT_EQ(std::filesystem::is_symlink(out), c.link);
        EXPECT_EQ(ReadText(c.link ? other : out), c.link ? "another file" : "");
    }
}

TEST_F(RecorderFaultLongTest, AKilledRecorderLeavesIntactRecordsThatRepairMakesVerify) {
    const ChildResult run = Record({{"Mode", "4"}}, SignalAfter(6, SIGKILL));
    EXPECT_EQ(run.signal, SIGKILL);
    {
        RecordedFile rec(out);
        ASSERT_TRUE(rec.Ok());
        EXPECT_EQ(rec.Opened().headerRecordCount, -1);
        EXPECT_GE(rec.Opened().recordsFound, 6);
        ExpectIntact(rec);
    }

    const ChildResult before = BdfTool(home, {"verify", out});
    EXPECT_EQ(before.exitCode, 1) << before.out;
    EXPECT_NE(before.out.find("-1 records in header"), std::string::npos) << before.out;
    const ChildResult repair = BdfTool(home, {"repair", out});
    EXPECT_EQ(repair.exitCode, 0) << repair.out << repair.err;
    const ChildResult after = BdfTool(home, {"verify", out});
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
}

}  // namespace
}  // namespace ondrix::test
