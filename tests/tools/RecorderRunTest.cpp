// Short runs of ondrix-rec as a child process: what it refuses (exit 2, one
// line, no file) and a run whose settings come from the configuration file
// and the command line without the file being written.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "bdf/BdfMainHeader.h"
#include "platform/InstanceLock.h"
#include "settings/ProfileFile.h"
#include "support/CommaLocale.h"

namespace ondrix::test {
namespace {

class RecorderRunTest : public ::testing::Test {
  protected:
    ChildResult Rec(const std::vector<std::string>& args, const std::string& ini = {}) {
        return ChildRun::Run(home, ChildRun::Program("ondrix-rec"), args, ini);
    }

    TempFolder home;
    const std::string out = home / "run.bdf";
    const std::string earlier = home / "earlier.bdf";
};

TEST_F(RecorderRunTest, RefusalsExitWith2AndAOneLineReasonAndLeaveNoFile) {
    const std::vector<std::string> good = {"--seconds", "1", "--channels", "A1-A8"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = good;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> sim;
        bool holdInstance;
        const char* reason;
    } cases[] = {
        {"no driver library",
         with({"--out", out, "--driver", home / "none.so"}),
         {},
         false,
         "cannot use the driver"},
        {"another instance drives the amplifier",
         with({"--out", out}),
         {},
         true,
         "Not first instance"},
        {"amplifier disconnected",
         with({"--out", out}),
         {{"Stall", "1"}},
         false,
         "the amplifier is disconnected (No cord or power)"},
        {"output folder missing",
         with({"--out", home / "missing/run.bdf"}),
         {},
         false,
         "cannot create"},
        {"no channel switched on",
         {"--out", out, "--seconds", "1"},
         {},
         false,
         "no channel is switched on"},
        {"bad option", {"--out", out, "--seconds", "soon"}, {}, false, "bad value for --seconds"},
        {"earlier recording in the way",
         with({"--out", earlier}),
         {},
         false,
         "exists; it is not replaced"},
    };
    WriteText(earlier, "an earlier recording");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<InstanceLock> other;
        if (c.holdInstance) {
            other.emplace(InstanceLock::kProgramLockName, home.Path().string());
            ASSERT_TRUE(other->Acquire());
        }
        const ChildResult run = Rec(c.args, SimSettings(home, c.sim));
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        const std::string firstLine = run.err.substr(0, run.err.find('\n'));
        EXPECT_EQ(firstLine.rfind("ondrix-rec: ", 0), 0u) << run.err;
        EXPECT_NE(firstLine.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    EXPECT_EQ(ReadText(earlier), "an earlier recording");
}

// A run that writes no record leaves no header-only file reported as a
// recording: it says why nothing was written and exits with 1.
TEST_F(RecorderRunTest, ARunWithoutARecordSaysWhyAndLeavesNoFile) {
    const struct {
        const char* name;
        std::vector<std::string> extra;
        const char* reason;
    } cases[] = {
        {"gated without conditions or Manual Write", {}, "recording starts with --manual-write"},
        {"triggered without a trigger",
         {"--triggered", "--trigger-rising", "0x8000"},
         "no START trigger came"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--out", out, "--seconds", "1", "--channels", "A1-A8"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ChildResult run = Rec(args, SimSettings(home, {{"TriggerBits", "1"}}));
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("ondrix-rec: no record was written"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("\nrecorded "), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A run that keeps no file removes only the file it made: another file put
// at its name meanwhile stays.
TEST_F(RecorderRunTest, ARunThatKeepsNoFileLeavesAnotherFileAtItsName) {
    const std::string mine = home / "mine.bdf";
    bool swapped = false;
    const ChildResult run = ChildRun::Run(home, ChildRun::Program("ondrix-rec"),
                                          {"--out", out, "--seconds", "1", "--channels", "A1-A8"},
                                          SimSettings(home, {}), [&](pid_t) {
                                              std::error_code error;
                                              if (swapped || !std::filesystem::exists(out, error))
                                                  return;
                                              std::filesystem::rename(out, mine);
                                              WriteText(out, "another file");
                                              swapped = true;
                                          });
    ASSERT_TRUE(swapped);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("ondrix-rec: no record was written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(out), "another file");
}

TEST_F(RecorderRunTest, ARunTakesTheConfigurationWithItsOverridesAndLeavesTheFileAlone) {
    const std::string config = home / "station.cfg";
    {
        ProfileFile file(config);
        file.WriteInt("Main", "Modules", 1);  // 8 of the 16 channels switched on are installed
        ChannelStateMap map{};
        for (int p = 0; p < 16; ++p) map[static_cast<size_t>(p)] = kChannelOnNoData;
        file.WriteStruct("Main", "MapPresent", map.data(), map.size());
        file.WriteInt("AcqAndTrig", "FrameLen", 500);
        file.WriteInt("General", "BdfPLUS", 1);
    }
    const std::string before = ReadText(config);

    const ChildResult run =
        Rec({"--out", out, "--seconds", "1", "--config", config, "--plain", "--record-ms", "250",
             "--manual-write", "--patient", "P7", "--investigation", "VEP 1"},
            SimSettings(home, {{"Mode", "4"}}));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("recorded "), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("8 of the 16 channels switched on are recorded"), std::string::npos)
        << run.err;

    EXPECT_EQ(ReadText(config), before);
    EXPECT_FALSE(std::filesystem::exists(home / "config"));  // no per-user record either

    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    BdfFile& file = rec.File();
    EXPECT_FALSE(file.BdfPlus());
    EXPECT_EQ(file.RecordMs(), 250);
    ASSERT_EQ(file.Channels().size(), 8u);
    EXPECT_EQ(file.Channels().back().channelIndex, 7);
    EXPECT_EQ(rec.Records(), ValuesRecorded(run) / 512);
    EXPECT_GE(rec.Records(), 4);
    EXPECT_EQ(file.MainHeader().Text(BdfMainField::Patient).substr(0, 9), "P7 X X X ");
    const std::string recording = file.MainHeader().Text(BdfMainField::Recording);
    EXPECT_EQ(recording.rfind("Startdate ", 0), 0u) << recording;
    EXPECT_NE(recording.find(" VEP_1 X X "), std::string::npos) << recording;
}

// Started from a de_DE environment (the recorder takes the environment's
// locale, as the window does): the header says "0.500" for 500-ms records,
// the printed seconds keep their point, and the file verifies.
TEST_F(RecorderRunTest, ACommaLocaleLeavesEveryNumberWithItsPoint) {
    std::string why;
    const std::optional<std::string> folder = CommaLocale::Folder(why);
    if (!folder) GTEST_SKIP() << why;
    const std::map<std::string, std::string> comma = CommaLocale::Environment(*folder);
    const std::string config = home / "station.cfg";
    {
        ProfileFile file(config);
        file.WriteInt("Main", "Modules", 1);
        ChannelStateMap map{};
        for (int p = 0; p < 8; ++p) map[static_cast<size_t>(p)] = kChannelOnNoData;
        file.WriteStruct("Main", "MapPresent", map.data(), map.size());
        file.WriteInt("AcqAndTrig", "FrameLen", 500);
        file.WriteInt("General", "BdfPLUS", 1);
    }

    const ChildResult run =
        ChildRun::Run(home, ChildRun::Program("ondrix-rec"),
                      {"--out", out, "--seconds", "1.5", "--config", config, "--manual-write"},
                      SimSettings(home, {{"Mode", "4"}}), {}, std::chrono::seconds(150), comma);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\nrecorded \d+\.\d{3} s \()"))) << run.out;

    {
        RecordedFile rec(out);
        ASSERT_TRUE(rec.Ok());
        EXPECT_EQ(rec.File().MainHeader().Text(BdfMainField::Duration), "0.500   ");
        EXPECT_EQ(rec.File().RecordMs(), 500);
        EXPECT_GE(rec.Records(), 3);
        EXPECT_EQ(rec.Records(), ValuesRecorded(run) / 1024);
    }

    const ChildResult verify = ChildRun::Run(home, ChildRun::Program("ondrix-bdf"), {"verify", out},
                                             {}, {}, std::chrono::seconds(150), comma);
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("record of 0.500 s (500 ms)"), std::string::npos) << verify.out;
    EXPECT_TRUE(verify.out.ends_with("OK\n")) << verify.out;
}

// A configured record length whose records would not hold whole samples is
// replaced by the nearest one that does, and the recorder says so at start.
TEST_F(RecorderRunTest, ARecordLengthOfPartSamplesIsRoundedAndTold) {
    const std::string config = home / "station.cfg";
    {
        ProfileFile file(config);
        file.WriteInt("AcqAndTrig", "FrameLen", 100);
        file.WriteInt("AcqAndTrig", "PreTrig", 0);
        file.WriteInt("AcqAndTrig", "PostTrig", 100);
    }
    const ChildResult run = Rec({"--out", out, "--seconds", "1", "--config", config, "--channels",
                                 "A1-A8", "--manual-write"},
                                SimSettings(home, {{"Mode", "4"}}));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.rfind("ondrix-rec: AcqAndTrig FrameLen=100: records must hold whole samples "
                            "at every rate; using 125 ms\n",
                            0),
              0u)
        << run.err;

    const ChildResult verify = BdfTool(home, {"verify", out});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("record of 0.125 s (125 ms)"), std::string::npos) << verify.out;
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    EXPECT_EQ(rec.File().RecordMs(), 125);
    EXPECT_EQ(rec.File().DataSamplesPerRecord(), 256);
    // Manual Write starts the records at the cycle after Go.
    EXPECT_LE(rec.Records(), ValuesRecorded(run) / 256);
    ASSERT_GE(rec.Records(), 4);
    std::vector<int> words;
    for (const RecordChannel& c : rec.File().Channels())
        words.push_back(WordOf(c.channelIndex, 232));
    const auto first = FindFrame(words[0], FirstValues(rec, 0, 8), 20 * 2048);
    ASSERT_TRUE(first.has_value()) << "the first record is none of the simulator's frames";
    ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], *first + k); },
                           [&](int64_t k) { return SimInputs(*first + k); }});
}

}  // namespace
}  // namespace ondrix::test
