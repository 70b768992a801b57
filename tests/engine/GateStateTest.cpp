/*
 * Feeds GateState one status word at a time through Mark and compares each returned word with the
 * inputs plus the expected marker bits. Each GateCase holds settings, a sample rate and a list of
 * Steps. The parameterized test starts the gate once, applies a Step's command before that Step's
 * first sample, and then marks the same inputs repeat times, counting samples across all Steps.
 * Small builders make gated or triggered settings and add the free gate or the AND flag. Separate
 * tests check the idle time in samples, the start state of each mode and the copy from
 * AcqAndTrigSettings.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GateSettingsFromAcq.h"
#include "engine/GateState.h"

namespace ondrix {
namespace {

// Marker bits as Mark returns them, ORed above the sixteen input bits of the sample.
constexpr uint32_t kPause = 0xF1000000;
constexpr uint32_t kResume = 0xF2000000;
constexpr uint32_t kTrigger = 0xF4000000;
constexpr uint32_t kOpened = 0xF0800000;
constexpr uint32_t kClosed = 0xF0400000;

// StopThenGo ends the run and starts a new one with the same settings before the step's first
// sample.
enum class Command { None, Pause, ManualWrite, Stop, StopThenGo };

// One or more equal status samples, the operator command given before the
// first of them, and the word the marking step must return for each.
struct Step {
    // The same inputs go to Mark for each of the repeat samples, and each of those samples must
    // return expected.
    uint32_t inputs;
    uint32_t expected;
    Command command = Command::None;
    int repeat = 1;
};

struct GateCase {
    std::string name;
    GateSettings settings;
    // Sample rate in Hz handed to Start; it turns the idle time from milliseconds into samples.
    uint32_t rate;
    std::vector<Step> steps;
};

GateSettings Gated(uint16_t gate0Hi = 0, uint16_t gate0Lo = 0) {
    GateSettings s;
    // acqMode 0 is taken as gated and 1 as triggered, as StartValuesDependOnTheMode checks.
    s.acqMode = 0;
    s.gateHi[0] = gate0Hi;
    s.gateLo[0] = gate0Lo;
    return s;
}

// trigLoHi selects the START inputs whose rise triggers; idleMs is the time after a trigger, and
// after Go, in which further edges are ignored.
GateSettings Triggered(uint16_t trigLoHi, int32_t idleMs = 0) {
    GateSettings s;
    s.acqMode = 1;
    s.trigLoHi = trigLoHi;
    s.trigIdleTime = idleMs;
    return s;
}

GateSettings WithFreeGateHigh(GateSettings s, uint16_t inputs) {
    // gateHi[2] is the free gate that triggered mode opens and closes, as the free-gate cases
    // show.
    s.gateHi[2] = inputs;
    return s;
}

GateSettings WithAnd0(GateSettings s, uint16_t gate0Hi) {
    // and0 makes a START trigger also need gate 0 satisfied, as the And0 case shows.
    s.and0 = 1;
    s.gateHi[0] = gate0Hi;
    return s;
}

std::vector<GateCase> Cases() {
    using C = Command;
    return {
        {"GatedWithoutConditionsOnlyManualWriteStarts",
         Gated(),
         2048,
         {{0x0000, 0},
          {0x00FF, 0x00FF},
          {0xFFFF, 0xFFFF, C::None, 5},
          {0x0001, kResume | 0x0001, C::ManualWrite},
          {0x0002, 0x0002}}},

        {"GatedGate0HighOnInput2",
         Gated(0x0004),
         2048,
         {{0x0000, kPause},  // unsatisfied at Go: paused again, marker included
          {0x0004, kResume | 0x0004},
          {0x0004, 0x0004},
          {0x0001, kPause | 0x0001},
          {0x0005, kResume | 0x0005},
          {0x0001, kPause | 0x0001}}},

        // Satisfied from the start is not an edge: recording waits for one.
        {"GatedGate0HighAlreadyHighAtGo",
         Gated(0x0004),
         2048,
         {{0x0004, 0x0004}, {0x0000, kPause}, {0x0004, kResume | 0x0004}}},

        {"GatedChangesOutsideTheMaskAreNeverEvaluated",
         Gated(0x0004),
         2048,
         {{0x0000, kPause}, {0x0001, 0x0001}, {0xFFFB, 0xFFFB}, {0x0000, 0x0000}}},

        {"GatedSecondConditionOnlyWithAnd1",
         [] {
             // Gate 1 is set but and1 stays 0, so only gate 0 decides: 0x0003 after the resume
             // adds no marker.
             GateSettings s = Gated(0x0001);
             s.gateHi[1] = 0x0002;
             return s;
         }(),
         2048,
         {{0x0000, kPause}, {0x0001, kResume | 0x0001}, {0x0003, 0x0003}}},

        {"GatedBothConditionsWithAnd1",
         [] {
             // With and1, gate 0 and gate 1 must both hold: input 0 alone still gets a pause
             // marker, and only 0x0003 resumes.
             GateSettings s = Gated(0x0001);
             s.and1 = 1;
             s.gateHi[1] = 0x0002;
             return s;
         }(),
         2048,
         {{0x0000, kPause},
          {0x0001, kPause | 0x0001},
          {0x0003, kResume | 0x0003},
          {0x0001, kPause | 0x0001}}},

        {"GatedPauseAndManualWrite",
         Gated(),
         2048,
         {{0x0000, 0},
          {0x0000, kResume, C::ManualWrite},
          {0x0000, 0, C::ManualWrite},  // not paused: nothing to do
          {0x0000, kPause, C::Pause},
          {0x0000, 0, C::Pause},  // already paused
          {0x0000, kResume, C::ManualWrite}}},

        // A served resume is not kept: the gate goes on pausing the recording.
        {"GatedManualWriteIsServedOnce",
         Gated(0x0004),
         2048,
         {{0x0000, kPause},
          {0x0000, kResume, C::ManualWrite},
          {0x0004, 0x0004},
          {0x0000, kPause},
          {0x0000, 0, C::None, 3},
          {0x0004, kResume | 0x0004}}},

        {"GatedStopPausesARunningRecording",
         Gated(),
         2048,
         {{0x0000, 0}, {0x0000, kResume, C::ManualWrite}, {0x0000, kPause, C::Stop}}},

        // 300 ms at 2048 Hz is 614 samples; lastTrigger starts at 0, so the
        // first 614 samples after Go cannot trigger either. Two START inputs
        // give edges on neighbouring samples around the end of that time.
        {"TriggeredIdleTime",
         Triggered(0x0003, 300),
         2048,
         {{0x0000, 0, C::None, 10},
          {0x0001, 0x0001},  // sample 10: too early after Go
          {0x0000, 0, C::None, 602},
          {0x0001, 0x0001},             // sample 613: one sample too early
          {0x0003, kTrigger | 0x0003},  // sample 614
          {0x0000, 0, C::None, 599},
          {0x0001, 0x0001},  // 600 samples later: ignored
          {0x0000, 0, C::None, 13},
          {0x0001, kTrigger | 0x0001}}},  // 614 samples later

        {"TriggeredFallingEdgeTrigger",
         [] {
             // Falling edges of input 1 at 1000 Hz, so 300 ms is 300 samples. The first drop, at
             // sample 400, is past the idle time since Go, and the second comes 351 samples after
             // it.
             GateSettings s;
             s.acqMode = 1;
             s.trigHiLo = 0x0002;
             s.trigIdleTime = 300;
             return s;
         }(),
         1000,
         {{0x0002, 0x0002, C::None, 400},
          {0x0000, kTrigger},
          {0x0002, 0x0002, C::None, 350},
          {0x0000, kTrigger}}},

        {"TriggeredAnd0BlocksStartUntilGate0RisesAgain",
         WithAnd0(Triggered(0x0001), 0x0002),
         2048,
         {{0x0000, 0},
          {0x0001, 0x0001},  // gate 0 unsatisfied
          {0x0000, 0},
          {0x0002, 0x0002},  // gate 0 satisfied through an edge
          {0x0003, kTrigger | 0x0003},
          {0x0000, 0},
          {0x0003, kTrigger | 0x0003}}},  // gate edge and START in one sample

        {"TriggeredWithoutStartBitsTheFreeGateIsInert",
         WithFreeGateHigh(Triggered(0), 0x0004),
         2048,
         {{0x0000, 0},
          {0x0004, 0x0004},
          {0x0000, 0},
          {0x0004, 0x0004},
          {0x0004, kOpened | 0x0004, C::ManualWrite}}},

        {"TriggeredFreeGateFollowsItsInput",
         WithFreeGateHigh(Triggered(0x0001), 0x0004),
         2048,
         {{0x0004, 0x0004},
          {0x0000, kClosed},
          {0x0004, kOpened | 0x0004},
          {0x0000, kClosed},
          {0x0004, kOpened | 0x0004},
          {0x0004, kClosed | 0x0004, C::ManualWrite}}},

        // The trigger ends the free-gate stretch without a marker of its own:
        // the next Manual Write opens the gate again rather than closing it.
        {"TriggeredTriggerClosesTheFreeGate",
         WithFreeGateHigh(Triggered(0x0001), 0x0004),
         2048,
         {{0x0004, 0x0004},
          {0x0004, kOpened | 0x0004, C::ManualWrite},
          {0x0005, kTrigger | 0x0005},
          {0x0005, kOpened | 0x0005, C::ManualWrite}}},

        {"TriggeredPauseStopsAcceptingTriggers",
         Triggered(0x0001),
         2048,
         {{0x0000, 0},
          {0x0001, 0x0001, C::Pause},
          {0x0000, 0},
          {0x0001, kTrigger | 0x0001, C::Pause}}},

        {"TriggeredStopClosesTheFreeGate",
         Triggered(0x0001),
         2048,
         {{0x0000, 0}, {0x0000, kOpened, C::ManualWrite}, {0x0000, kClosed, C::Stop}}},

        // Requests of a run that ended before they were served die with it.
        {"TriggeredRequestsDoNotOutliveTheRun",
         Triggered(0x0001),
         2048,
         {{0x0000, 0},
          {0x0000, kOpened, C::ManualWrite},
          {0x0000, 0, C::StopThenGo},
          {0x0000, kOpened, C::ManualWrite},
          {0x0000, 0, C::None, 3}}},
    };
}

class GateStateSequence : public testing::TestWithParam<GateCase> {};

TEST_P(GateStateSequence, StampsTheExpectedMarkers) {
    const GateCase& c = GetParam();
    GateState gate;
    // Start comes before any Mark and sets the mode's start values.
    gate.Start(c.settings, c.rate);
    int sample = 0;
    for (const Step& step : c.steps) {
        switch (step.command) {
            case Command::None:
                break;
            case Command::Pause:
                gate.PauseCommand();
                break;
            case Command::ManualWrite:
                gate.ManualWriteCommand();
                break;
            case Command::Stop:
                gate.StopRequests();
                break;
            case Command::StopThenGo:
                gate.StopRequests();
                gate.Start(c.settings, c.rate);
                break;
        }
        // sample runs across all steps, so a failure names the sample's index since Go.
        for (int i = 0; i < step.repeat; ++i, ++sample) {
            const uint32_t word = gate.Mark(step.inputs);
            ASSERT_EQ(word, step.expected) << std::hex << "sample " << std::dec << sample
                                           << ", inputs 0x" << std::hex << step.inputs;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, GateStateSequence, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<GateCase>& param) {
                             // Each case's name becomes its test name, so names must be unique and
                             // made of letters, digits and underscores only.
                             return param.param.name;
                         });

TEST(GateState, IdleSamplesFromRateAndIdleTime) {
    struct Case {
        uint32_t rate;
        int32_t idleMs;
        uint32_t samples;
    };
    // 2048 Hz times 300 ms is 614.4 samples, taken as 614. 16384 Hz times 10000 ms is 163840. Two
    // billion ms at 16384 Hz goes far past 32 bits, so the count stops at the largest uint32_t.
    const std::vector<Case> cases = {
        {2048, 300, 614},
        {2048, 0, 0},
        {16384, 10000, 163840},
        {2048, -5, 0},  // a broken setting must not block triggers forever
        {16384, 2'000'000'000, 4'294'967'295u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.idleMs << " ms");
        GateState gate;
        gate.Start(Triggered(0x0001, c.idleMs), c.rate);
        EXPECT_EQ(gate.IdleSamples(), c.samples);
    }
}

TEST(GateState, StartValuesDependOnTheMode) {
    GateState gate;
    gate.Start(Gated(), 2048);
    EXPECT_TRUE(gate.Paused());
    EXPECT_EQ(gate.Mode(), GateState::kGated);

    // An unknown acqMode, such as 5, is taken as gated.
    GateSettings odd = Gated();
    odd.acqMode = 5;
    gate.Start(odd, 2048);
    EXPECT_EQ(gate.Mode(), GateState::kGated);

    gate.Start(Triggered(0x0001), 2048);
    // Triggered mode starts unpaused with the free gate closed, while gated mode starts paused.
    EXPECT_FALSE(gate.Paused());
    EXPECT_FALSE(gate.FreeGateOpen());
    EXPECT_EQ(gate.Mode(), GateState::kTriggered);
}

TEST(GateState, SettingsTakenFromTheAcquisitionSettings) {
    AcqAndTrigSettings acq;
    acq.AcqMode = 1;
    acq.And0 = 1;
    acq.And1 = 2;
    acq.And2 = 3;
    acq.TrigLoHi = 0x0001;
    acq.TrigHiLo = 0x0002;
    acq.Gate0Hi = 0x0010;
    acq.Gate1Hi = 0x0020;
    acq.Gate2Hi = 0x0040;
    acq.Gate0Lo = 0x0100;
    acq.Gate1Lo = 0x0200;
    acq.Gate2Lo = 0x0400;
    acq.TrigIdleTime = 300;
    // Every field is copied one to one, including and-values above 1.
    const GateSettings gate = ToGateSettings(acq);
    EXPECT_EQ(gate.acqMode, 1);
    EXPECT_EQ(gate.and0, 1);
    EXPECT_EQ(gate.and1, 2);
    EXPECT_EQ(gate.and2, 3);
    EXPECT_EQ(gate.trigLoHi, 0x0001);
    EXPECT_EQ(gate.trigHiLo, 0x0002);
    EXPECT_EQ(gate.gateHi[0], 0x0010);
    EXPECT_EQ(gate.gateHi[1], 0x0020);
    EXPECT_EQ(gate.gateHi[2], 0x0040);
    EXPECT_EQ(gate.gateLo[0], 0x0100);
    EXPECT_EQ(gate.gateLo[1], 0x0200);
    EXPECT_EQ(gate.gateLo[2], 0x0400);
    EXPECT_EQ(gate.trigIdleTime, 300);
}

}  // namespace
}  // namespace ondrix
