/*
 * Drives the simulator engine through SimControl with a gate input and a trigger input set up in
 * SetUp, then checks the status channel word by word against the inputs plus the markers expected
 * at each frame. DeliverAndCheck steps the simulator through the batch sizes of kBatches. After
 * each cycle a BatchChecker compares the engine's copies with a per-slot expectation: slots 0 and
 * 1 come from the test's status lambda, and higher slots come from ExpectedValue. Count then
 * tallies marker kinds in a channel's buffer. The simulator and the settings must be set before
 * Go, which runs the first cycle itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "SimControl.h"
#include "engine/GateState.h"
#include "engine/StatusWord.h"

namespace ondrix {
namespace {

using test::BatchChecker;
using test::ExpectedValue;
using test::SimControl;

// Uneven sizes, from a single frame to several hundred, so markers fall at varied places inside a
// cycle's delivery; together they come to 1240 frames.
constexpr int64_t kBatches[] = {100, 37, 256, 1, 180, 90, 300, 64, 212};

// The simulator's input bits for slot 1 at a frame; expected markers are ORed on top of these.
int32_t Inputs(int64_t frame) {
    return ExpectedValue(1, frame);
}

// Checks every delivered sample of every channel, with the status channel
// holding the simulator's inputs plus the markers `status` adds to them.
void DeliverAndCheck(SimControl& s, const std::function<int32_t(int64_t)>& status) {
    BatchChecker checker([&](int slot, int64_t frame) {
        // Slots 0 and 1 both take the status expectation, and every other slot must equal the
        // simulator's plain value.
        return slot <= 1 ? status(frame) : ExpectedValue(slot, frame);
    });
    for (const int64_t frames : kBatches) {
        const int64_t first = s.Deliver(frames);
        // Deliver returns the frame of the batch's first value, which the checker needs to line
        // each copied sample up with its frame.
        ASSERT_TRUE(checker.Check(s.e.TakeCopies(), first, frames));
    }
}

struct MarkerCounts {
    int resumes = 0, pauses = 0, triggers = 0;
};

MarkerCounts Count(const std::vector<int32_t>& values) {
    MarkerCounts counts;
    for (const int32_t v : values) {
        // The marker kinds are told apart by the top twelve bits only, so input bits in the lower
        // part of a word never hide a marker.
        const auto top = static_cast<uint32_t>(v) & 0xFFF00000u;
        counts.resumes += top == kResumeMarker;
        counts.pauses += top == kPauseMarker;
        counts.triggers += top == kTriggerMarker;
    }
    return counts;
}

class GateMarkingCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        s.e.sim.Set("GateBits", 4);  // input 2: high in the first half of each period
        s.e.sim.Set("GatePeriodMs", 100);
        s.e.sim.Set("TriggerBits", 1);  // input 0: a 10-ms pulse each period
        s.e.sim.Set("TriggerPeriodMs", 150);
        s.e.SwitchOn({0, 3, 256});
    }

    // The argument is the mode handed on to SimEngine.
    SimControl s{4};
};

TEST_F(GateMarkingCycle, GatedModeResumesAndPausesWhereTheGateInputRisesAndFalls) {
    s.settings.AcqAndTrig.AcqMode = GateState::kGated;
    s.settings.AcqAndTrig.Gate0Hi = 4;
    s.Go(8, 2);
    // The first frame delivered after Go's own cycle, where recording is still in its paused start
    // state.
    const int64_t start = s.e.NextFrame();

    DeliverAndCheck(s, [start](int64_t frame) {
        const int32_t inputs = Inputs(frame);
        const bool high = (inputs & 4) != 0;
        // Recording waits paused from Go; an input found low says so again.
        if (frame == start) return high ? inputs : inputs | static_cast<int32_t>(kPauseMarker);
        // Edges are judged against the simulator's previous frame, so a rise or fall across two
        // batches is marked as well.
        const bool wasHigh = (Inputs(frame - 1) & 4) != 0;
        if (high && !wasHigh) return inputs | static_cast<int32_t>(kResumeMarker);
        if (!high && wasHigh) return inputs | static_cast<int32_t>(kPauseMarker);
        return inputs;
    });
    const MarkerCounts counts = Count(s.Buffer(0));
    // Lower bounds only: the number of gate periods inside the 1240 delivered frames depends on
    // the rate.
    EXPECT_GE(counts.resumes, 4);
    EXPECT_GE(counts.pauses, 4);
    EXPECT_EQ(counts.triggers, 0) << "input 0 is outside the conditions";
}

TEST_F(GateMarkingCycle, TriggeredModeMarksEveryRisingStartInput) {
    s.settings.AcqAndTrig.AcqMode = GateState::kTriggered;
    s.settings.AcqAndTrig.TrigLoHi = 1;
    s.settings.AcqAndTrig.TrigIdleTime = 0;
    s.Go(8, 2);
    const int64_t start = s.e.NextFrame();

    DeliverAndCheck(s, [start](int64_t frame) {
        const int32_t inputs = Inputs(frame);
        // The start frame itself is never marked; a trigger needs a rise seen after Go.
        const bool rose = frame > start && (inputs & 1) != 0 && (Inputs(frame - 1) & 1) == 0;
        return rose ? inputs | static_cast<int32_t>(kTriggerMarker) : inputs;
    });
    const MarkerCounts counts = Count(s.Buffer(0));
    EXPECT_GE(counts.triggers, 4);
    // Without a free gate, triggered mode never puts resume or pause markers.
    EXPECT_EQ(counts.resumes + counts.pauses, 0);
}

// Pause, Manual Write and the stop act at the first status sample of the
// next cycle.
TEST_F(GateMarkingCycle, OperatorRequestsMarkTheNextStatusSample) {
    class InProgress : public test::FakeRecording {
      public:
        InProgress() { open = setUp = records = false; }
        // busy holds a stop back: while it is true, Go answers StopPending below.
        bool RecordInProgress() const override { return busy; }
        bool busy = false;
    } file;
    s.control.SetRecordingHooks(&file);
    s.settings.AcqAndTrig.AcqMode = GateState::kGated;  // no conditions: only requests mark
    s.Go(8, 2);

    std::map<int64_t, uint32_t> marks;
    BatchChecker checker([&](int slot, int64_t frame) {
        if (slot > 1) return ExpectedValue(slot, frame);
        const auto mark = marks.find(frame);
        return Inputs(frame) | static_cast<int32_t>(mark == marks.end() ? 0 : mark->second);
    });
    auto deliver = [&](uint32_t markOnFirst) {
        // The mark belongs to the first frame of the next batch, which is the first status sample
        // of the next cycle.
        marks[s.e.NextFrame()] = markOnFirst;
        const int64_t first = s.Deliver(50);
        ASSERT_TRUE(checker.Check(s.e.TakeCopies(), first, 50));
    };

    deliver(0);
    s.control.Pause();  // already paused: nothing
    deliver(0);
    s.control.ManualWrite();
    // Manual Write from the paused state resumes at the next cycle.
    deliver(kResumeMarker);
    s.control.ManualWrite();  // recording: nothing
    deliver(0);
    s.control.Pause();
    deliver(kPauseMarker);
    s.control.ManualWrite();
    deliver(kResumeMarker);

    file.busy = true;
    // Go while recording asks for a stop; with the file busy the stop waits, yet the next cycle
    // still stamps the pause.
    ASSERT_EQ(s.control.Go(), AcquisitionControl::GoResult::StopPending);
    deliver(kPauseMarker);
    file.busy = false;
    // Once the file is no longer busy, RetryStop completes the stop.
    EXPECT_EQ(s.control.RetryStop(), AcquisitionControl::GoResult::Stopped);
}

}  // namespace
}  // namespace ondrix
