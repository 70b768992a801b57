// A hand-edited configuration with one key of the acquisition block or of the
// hardware panel set to a hostile value: it loads as the program and the
// recorder load it, Go runs against the simulated amplifier in step mode,
// and what is recorded verifies with ondrix-bdf and holds the simulator's
// samples.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "rec/RecorderOptions.h"
#include "rec/RecorderSetup.h"
#include "recording/RecordingRig.h"
#include "settings/ProfileFile.h"

namespace ondrix::test {
namespace {

constexpr int kMode = 4;  // 2048 Hz, 232 pin and 8 extra channels
// Passed both to panel.UsedPins and to WordOf, so the channels the rig records and the simulator
// words they are compared with agree for this mode.
constexpr int kModePins = 232;
constexpr int kCycle = 512;

// Gated recording of 500-ms records, no condition, so Manual Write records
// from the next cycle on; one module and the touchproofs installed, A1, A3,
// A8 and EXG1 switched on.
void WriteBaseConfig(const std::string& path) {
    ProfileFile file(path);
    file.WriteInt("General", "BdfPLUS", 1);
    file.WriteInt("Main", "Modules", 1);
    file.WriteInt("Main", "Touch", 1);
    file.WriteInt("Main", "TrigDec", 0);
    file.WriteInt("Main", "DecIdx", 0);
    ChannelStateMap map{};
    // Every other cell keeps the value ChannelStateMap{} gave it. The test later builds its cell
    // list from the resolved map, not from these indexes.
    for (const int cell : {0, 2, 7, 256}) map[static_cast<size_t>(cell)] = kChannelOnNoData;
    file.WriteStruct("Main", "MapPresent", map.data(), map.size());
    // The whole acquisition block is written, so a hostile value replaces exactly one known value.
    // General/WriteQueueMB is not written here, so that case adds the key.
    const std::pair<const char*, int> acq[] = {
        {"MainTimer", 250},    {"FrameLen", 500}, {"PreTrig", 0}, {"PostTrig", 500},
        {"TrigIdleTime", 300}, {"AcqMode", 0},    {"And0", 0},    {"And1", 0},
        {"And2", 0},           {"KeyStart", 0},   {"KeyStop", 0}, {"TrigLoHi", 0},
        {"TrigHiLo", 0},       {"Gate0Hi", 0},    {"Gate0Lo", 0}, {"Gate1Hi", 0},
        {"Gate1Lo", 0},        {"Gate2Hi", 0},    {"Gate2Lo", 0}};
    for (const auto& [key, value] : acq) file.WriteInt("AcqAndTrig", key, value);
}

struct Key {
    const char* section;
    const char* name;
};

// Combined with the four values below, these 24 keys make 96 test instances.
const Key kKeys[] = {
    {"AcqAndTrig", "MainTimer"},
    {"AcqAndTrig", "FrameLen"},
    {"AcqAndTrig", "PreTrig"},
    {"AcqAndTrig", "PostTrig"},
    {"AcqAndTrig", "TrigIdleTime"},
    {"AcqAndTrig", "AcqMode"},
    {"AcqAndTrig", "And0"},
    {"AcqAndTrig", "And1"},
    {"AcqAndTrig", "And2"},
    {"AcqAndTrig", "KeyStart"},
    {"AcqAndTrig", "KeyStop"},
    {"AcqAndTrig", "TrigLoHi"},
    {"AcqAndTrig", "TrigHiLo"},
    {"AcqAndTrig", "Gate0Hi"},
    {"AcqAndTrig", "Gate0Lo"},
    {"AcqAndTrig", "Gate1Hi"},
    {"AcqAndTrig", "Gate1Lo"},
    {"AcqAndTrig", "Gate2Hi"},
    {"AcqAndTrig", "Gate2Lo"},
    {"Main", "Modules"},
    {"Main", "Touch"},
    {"Main", "TrigDec"},
    {"Main", "DecIdx"},
    {"General", "WriteQueueMB"},
};

// Zero, a negative, a number too large for a 32-bit int, and text that is not a number.
const char* const kHostile[] = {"0", "-1", "99999999999", "abc"};

class HostileConfiguration : public ::testing::TestWithParam<std::tuple<Key, const char*>> {};

TEST_P(HostileConfiguration, LoadsGoesAndRecordsAFileThatVerifies) {
    const auto& [key, value] = GetParam();
    TempFolder home;
    const std::string config = home / "station.cfg";
    WriteBaseConfig(config);
    // WriteString overwrites the integer the base wrote with the raw text, so "abc" reaches the
    // file unchanged.
    ASSERT_TRUE(ProfileFile(config).WriteString(key.section, key.name, value));

    std::string error;
    // The recorder's own parser and resolver load the file, so the value is clamped or defaulted
    // exactly as in a real run.
    const auto options = RecorderOptionsParser::Parse(
        {"--out", "x.bdf", "--seconds", "1", "--config", config}, error);
    ASSERT_TRUE(options.has_value()) << error;
    auto setup = RecorderSetup::Resolve(*options, error);
    ASSERT_TRUE(setup.has_value()) << error;
    const AcqAndTrigSettings& acq = setup->settings.AcqAndTrig;
    ASSERT_EQ(setup->TargetRate(), 0) << "samples are compared undecimated";
    // Whatever the hostile value, resolution must leave FrameLen a multiple of 125 between 125 and
    // 10000 ms, PreTrig inside the record and WriteQueueMB within its bounds.
    EXPECT_GE(acq.FrameLen, 125);
    EXPECT_LE(acq.FrameLen, 10000);
    EXPECT_EQ(acq.FrameLen % 125, 0);
    EXPECT_TRUE(acq.PreTrig >= 0 && acq.PreTrig <= acq.FrameLen);
    EXPECT_GE(setup->settings.WriteQueueMB, ProgramSettings::kWriteQueueMBMin);
    EXPECT_LE(setup->settings.WriteQueueMB, ProgramSettings::kWriteQueueMBMax);

    // The cells come from the resolved map, because a hostile Modules or Touch value may change
    // which channels resolve as on.
    std::vector<int> cells;
    for (size_t p = 0; p < setup->channelMap.size(); ++p) {
        if (setup->channelMap[p] != kChannelOff) cells.push_back(static_cast<int>(p));
    }
    RecordingRig rig(kMode, acq, cells, setup->panel.UsedPins(kModePins),
                     setup->panel.UsedExtras(8), RecordingRig::Batches::Direct);
    // The rig's settings are replaced by the full resolved ones, so resolved values outside the
    // acquisition block, such as WriteQueueMB, also apply.
    rig.settings = setup->settings;
    const std::string out = home / "run.bdf";
    ASSERT_TRUE(rig.CreateFile(out));
    ASSERT_TRUE(rig.Go());
    rig.Cycle(kCycle);
    rig.Cycle(kCycle);
    rig.session.ManualWrite();
    // stretch, returned by the first cycle after ManualWrite, is the frame the recorded samples
    // are matched from. The loop allows at most 100 more cycles to get two records, so a run that
    // never fills them still ends.
    const int64_t stretch = rig.Cycle(kCycle);
    for (int j = 0; j < 100 && rig.file.RecordCount() < 2; ++j) rig.Cycle(kCycle);
    rig.Stop(kCycle);
    rig.file.Close();
    // The hostile value must be absorbed without a message from the engine or the session.
    EXPECT_TRUE(rig.enginePrompt.Shown().empty());
    EXPECT_TRUE(rig.prompt.Shown().empty());

    const ChildResult verify = BdfTool(home, {"verify", out});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    RecordedFile rec(out);
    ASSERT_TRUE(rec.Ok());
    EXPECT_EQ(rec.File().RecordMs(), acq.FrameLen);
    ASSERT_GE(rec.Records(), 2);
    ASSERT_FALSE(rec.File().Channels().empty());
    // Each recorded channel maps to its simulator word. ExpectContinuous compares sample k of
    // channel c with that word at frame stretch + k, and the inputs likewise.
    std::vector<int> words;
    for (const RecordChannel& c : rec.File().Channels()) {
        words.push_back(WordOf(c.channelIndex, kModePins));
    }
    ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], stretch + k); },
                           [&](int64_t k) { return SimInputs(stretch + k); }});
}

INSTANTIATE_TEST_SUITE_P(EveryKey, HostileConfiguration,
                         ::testing::Combine(::testing::ValuesIn(kKeys),
                                            ::testing::ValuesIn(kHostile)),
                         [](const ::testing::TestParamInfo<std::tuple<Key, const char*>>& param) {
                             const std::string value = std::get<1>(param.param);
                             // Values map to words for the test names: "-1" is Negative, "abc"
                             // NotANumber, "0" Zero, and any other value Huge, so "99999999999" on
                             // MainTimer gives MainTimer_Huge.
                             const std::string shown = value == "-1"    ? "Negative"
                                                       : value == "abc" ? "NotANumber"
                                                       : value == "0"   ? "Zero"
                                                                        : "Huge";
                             return std::string(std::get<0>(param.param).name) + "_" + shown;
                         });

}  // namespace
}  // namespace ondrix::test
