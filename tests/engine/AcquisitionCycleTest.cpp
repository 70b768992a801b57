/*
 * Tests AcquisitionEngine::Cycle against a simulated amplifier and driver. Every frame the driver
 * reports must be delivered exactly once to the channel buffers, the recording mailbox and the
 * live views, and a faulty batch must be rejected whole. The Running fixture starts a run in a
 * chosen mode with some pin and extra channels switched on. Its Deliver helper steps the
 * simulator, runs one cycle, works out the frames delivered from consumedWords, and has
 * BatchChecker compare the buffer copies with the expected values. Standalone tests cover
 * disconnection, status flags, offset levels, stopping the timer against the cycle lock, and
 * pluggable marking and decimation steps.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/DecimationStep.h"
#include "engine/EngineTexts.h"
#include "engine/MarkingStep.h"
#include "platform/FileTime.h"
#include "settings/ProgramSettings.h"
#include "support/FakeView.h"

namespace ondrix {
namespace {

using namespace std::chrono_literals;
using test::BatchChecker;
using test::ExpectedValue;
using test::SimEngine;

// A running engine in mode 4 with a few pin and extra channels.
class Running : public ::testing::Test {
  protected:
    void SetUp() override { Start(4); }

    // Replaces the whole SimEngine, so each call gives a fresh run. Two extra channels are
    // requested only when the mode has any. The checker is reset so its frame tracking starts at
    // the new run.
    void Start(int mode) {
        e = std::make_unique<SimEngine>(mode);
        e->Settle();
        e->SwitchOn({0, 1, 5, 256, 257});
        const SpeedMode m = ModeFromNumber(mode);
        e->Go(8, m.extraChannels > 0 ? 2 : 0);
        checker = BatchChecker();
    }

    // Steps the simulator, lets the driver report `lag` words less than it
    // wrote, runs a cycle and checks what it delivered. Returns the frames.
    int64_t Deliver(int64_t frames, int64_t lag = 0) {
        // The lag makes the driver's reported pointer trail what the simulator wrote, so the cycle
        // sees a batch that may end partway through a frame.
        e->sim.Set("PointerLagWords", lag);
        e->sim.step(frames);
        // Captured before the cycle so the checker knows which simulator frame the batch starts
        // at.
        const int64_t first = e->NextFrame();
        const uint64_t before = e->engine.State().consumedWords;
        e->engine.Cycle();
        // Frames are derived from consumed words; with 10-word frames, 370 words consumed give 37
        // frames.
        const int64_t delivered = static_cast<int64_t>((e->engine.State().consumedWords - before) /
                                                       e->engine.State().frameWords);
        EXPECT_TRUE(checker.Check(e->TakeCopies(), first, delivered));
        return delivered;
    }

    // Copies the whole sample block so a rejected cycle can be shown to have left it untouched.
    std::vector<int32_t> Block() const {
        const AcquisitionState& s = e->engine.State();
        return {e->engine.SampleBlock(), e->engine.SampleBlock() + s.totalSamples};
    }

    std::unique_ptr<SimEngine> e;
    BatchChecker checker;
};

// Running totals of frames delivered versus written: 100 of 100, then 136 of 137, then 137 of 138,
// then 187 of 188, then 191 of 191. Each step's lag holds back at most the one partial frame,
// which the next cycle completes.
TEST_F(Running, BatchesEndingInPartialFramesDeliverEveryFrameOnce) {
    EXPECT_EQ(Deliver(100), 100);
    EXPECT_EQ(Deliver(37, 100), 37 - 1) << "the partial frame waits";
    EXPECT_EQ(Deliver(1, 5), 1);
    EXPECT_EQ(Deliver(50, 257), 50) << "the waiting frame completes, a new one waits";
    EXPECT_EQ(Deliver(3, 0), 3 + 1);
    EXPECT_TRUE(e->prompt.Shown().empty());
    EXPECT_TRUE(e->engine.State().running);
}

// Mode 0 has the status bits the engine starts from, so nothing "changes" at
// the first cycle: its rates and channels must still come from it.
TEST_F(Running, AnAmplifierAlreadyInModeZeroDeliversEverySample) {
    // Replaces the mode-4 run from SetUp with a run in mode 0.
    Start(0);
    EXPECT_EQ(e->host.shownModes, std::vector<int>{0});
    EXPECT_EQ(Deliver(100), 100);
    EXPECT_EQ(Deliver(37, 100), 37 - 1);
    EXPECT_TRUE(e->prompt.Shown().empty());
    EXPECT_TRUE(e->engine.State().running);
}

TEST_F(Running, PointerWrapCountsTheWordsOnBothSides) {
    constexpr uint32_t kRingEnd = SampleRing::kWords;
    const int64_t fw = e->engine.State().frameWords;
    // Bring the reported pointer to 16 words before the end of the ring.
    const uint64_t written = e->engine.State().receivedWords;
    // Enough whole frames are written to pass ring end minus 16. lag is the overshoot, so the
    // reported pointer stops at exactly kRingEnd - 16.
    const int64_t frames = static_cast<int64_t>(kRingEnd - 16 - written) / fw + 1;
    const int64_t lag = static_cast<int64_t>(written) + frames * fw - (kRingEnd - 16);
    Deliver(frames, lag);
    ASSERT_EQ(e->engine.State().lastPointer, kRingEnd - 16);

    const uint64_t received = e->engine.State().receivedWords;
    // One more frame is written while the lag shrinks by 32, so the pointer moves 32 words: 16 up
    // to the end and 16 past the start, landing at 16.
    Deliver(1, lag + fw - 32);
    EXPECT_EQ(e->engine.State().lastPointer, 16u);
    EXPECT_EQ(e->engine.State().receivedWords - received, 32u);
    // With no lag the frames that were held back come whole.
    Deliver(2);  // the frames that straddle the end arrive whole
    EXPECT_TRUE(e->prompt.Shown().empty());
}

// Of the three views, only the open live view receives data. The file view and the closed view get
// nothing until the stop. The recording mailbox gets one batch of 40 frames with the engine's own
// channel-list pointer.
TEST_F(Running, NewDataGoesToTheRecordingThreadAndLiveViews) {
    test::FakeView liveView, snapshotView(test::FakeView::Shows::File),
        closedView(test::FakeView::Shows::Live, false);
    {
        std::lock_guard lock(e->engine.ViewListLock());
        e->engine.Views() = {&liveView, &snapshotView, &closedView};
    }
    test::CollectingMailbox<TraceMessage>& live = liveView.trace;
    test::CollectingMailbox<TraceMessage>& snapshot = snapshotView.trace;
    test::CollectingMailbox<TraceMessage>& closed = closedView.trace;
    e->recording.Take();
    test::FakeRecording file;
    e->engine.SetRecordingHooks(&file);

    Deliver(40);
    const ChannelList* list = &e->engine.Channels();
    const auto batches = e->recording.Take();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].count, 40);
    EXPECT_EQ(batches[0].channels, list);
    const auto data = live.Take();
    ASSERT_EQ(data.size(), 1u);
    const auto* newData = std::get_if<msg::NewData>(&data[0]);
    ASSERT_NE(newData, nullptr);
    EXPECT_EQ(newData->count, 40);
    EXPECT_EQ(newData->channels, list);
    EXPECT_TRUE(snapshot.Take().empty());
    EXPECT_TRUE(closed.Take().empty());

    // The first delivered sample is dated back from the cycle's own time.
    const int64_t start = e->fileTime - 40 * kFileTimeTicksPerSecond / 2048;
    EXPECT_EQ(e->engine.State().firstSampleTime, start);
    EXPECT_EQ(file.startTime, start);
    e->fileTime += kFileTimeTicksPerSecond;
    Deliver(40);
    EXPECT_EQ(e->engine.State().firstSampleTime, start) << "set once per run";

    // Stop sends the zero-count, null-channel end marker to every view, closed ones included, and
    // re-enables the panel.
    e->engine.Stop();
    for (auto* box : {&live, &snapshot, &closed}) {
        const auto stop = box->Take();
        ASSERT_FALSE(stop.empty());
        const auto* end = std::get_if<msg::NewData>(&stop.back());
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->count, 0);
        EXPECT_EQ(end->channels, nullptr);
    }
    EXPECT_TRUE(e->host.panelEnabled);
    // Detaches the hooks before the local file goes out of scope.
    e->engine.SetRecordingHooks(nullptr);
}

// A fault in the batch: nothing of it reaches a buffer or a reader, the
// operator is told, acquisition stops and the driver is closed.
TEST_F(Running, AFaultyBatchIsRejectedWhole) {
    // The fault is placed 7 frames into a 20-frame step. The block, consumedWords and the
    // recording mailbox must stay as they were. A lost sync leaves the mode at -1; a mode change
    // shows the new mode, 16.
    const struct {
        const char* key;
        const char* text;
        int modeAfter;
    } cases[] = {
        {"SyncErrorAtFrame", kTextSynchLost, -1},
        {"ModeChangeAtFrame", kTextModeChanged, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Start(4);
        Deliver(30);
        // Set for both cases; only the mode-change key uses it.
        e->sim.Set("ModeChangeTo", 16);
        e->sim.Set(c.key, e->NextFrame() + 7);
        e->sim.step(20);
        const std::vector<int32_t> block = Block();
        const uint64_t consumed = e->engine.State().consumedWords;
        e->recording.Take();

        e->engine.Cycle();

        EXPECT_EQ(test::Texts(e->prompt.Shown()), std::vector<std::string>{c.text});
        EXPECT_EQ(test::Captions(e->prompt.Shown()), std::vector<std::string>{""});
        EXPECT_FALSE(e->engine.State().running);
        EXPECT_FALSE(e->driver.IsOpen());
        EXPECT_EQ(Block(), block);
        EXPECT_EQ(e->engine.State().consumedWords, consumed);
        EXPECT_TRUE(e->recording.Take().empty());
        EXPECT_EQ(e->host.shownModes.back(), c.modeAfter);
        EXPECT_EQ(e->engine.State().speedMode.mode, c.modeAfter);
    }
}

// After the cycle that failed on the change, the next cycle succeeds without adding to
// FailedCycles and takes on the new mode's frame layout.
TEST_F(Running, AfterAModeChangeTheEngineMonitorsTheNewMode) {
    e->sim.Set("ModeChangeTo", 16);
    e->sim.Set("ModeChangeAtFrame", e->NextFrame() + 3);
    e->sim.step(10);
    e->engine.Cycle();
    ASSERT_EQ(e->engine.LastError(), kTextModeChanged);
    const uint64_t failed = e->engine.FailedCycles();

    e->engine.Cycle();
    EXPECT_EQ(e->engine.FailedCycles(), failed);
    EXPECT_EQ(e->engine.State().modeBits, 0x40);
    EXPECT_EQ(e->engine.State().frameWords, 610);
    EXPECT_EQ(e->engine.State().pinChannels, 608);
}

// For each mode, a cycle delayed by the safe amount still delivers. A later one that falls past
// the safe part of the ring fails with the overrun text and leaves the block untouched.
TEST_F(Running, ACycleHeldUpPastTheRingFailsInsteadOfDeliveringOverwrittenData) {
    // The ring lasts 4194304 / (frame words x rate) seconds; three quarters are safe.
    const struct {
        int mode;
        std::chrono::milliseconds safe, late;
    } cases[] = {{4, 5900ms, 6000ms}, {16, 2500ms, 2550ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(c.mode);
        e->now += c.safe;
        EXPECT_EQ(Deliver(20), 20);
        EXPECT_TRUE(e->prompt.Shown().empty());

        e->now += c.late;
        e->sim.step(20);
        const std::vector<int32_t> block = Block();
        e->engine.Cycle();
        EXPECT_EQ(test::Texts(e->prompt.Shown()), std::vector<std::string>{kTextRingOverrun});
        EXPECT_FALSE(e->engine.State().running);
        EXPECT_EQ(Block(), block);
    }
}

// A stall and a missing driver both show mode -1 and flags 0 and leave the driver closed. A box is
// shown only if a run was going. Two cycles are then run before checking that mode 4 is found
// again.
TEST(AcquisitionCycle, ALostAmplifierOrDriverShowsAsDisconnected) {
    const struct {
        const char* what;
        bool running;
        const char* text;
    } cases[] = {
        {"stall", false, kTextNoCordOrPower},
        {"stall", true, kTextNoCordOrPower},
        {"no driver", false, kTextNoDrivers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.running ? " running" : " stopped"));
        SimEngine e(4);
        e.Settle();
        ASSERT_EQ(e.engine.State().speedMode.mode, 4);
        if (c.running) e.Go(0, 0);
        const std::string what = c.what;
        if (what == "stall") e.sim.Set("Stall", 1);
        if (what == "no driver") e.engine.SetDriver(nullptr);

        e.engine.Cycle();
        EXPECT_EQ(e.engine.LastError(), c.text);
        EXPECT_EQ(e.engine.State().modeBits, 0x57);
        EXPECT_EQ(e.host.shownModes.back(), -1);
        EXPECT_EQ(e.host.shownFlags.back(), 0);
        EXPECT_EQ(e.prompt.Shown().size(), c.running ? 1u : 0u);
        EXPECT_FALSE(e.driver.IsOpen());

        // Back again: the next tick finds the mode.
        e.sim.Set("Stall", 0);
        e.engine.SetDriver(&e.driver);
        e.engine.Cycle();
        e.engine.Cycle();
        EXPECT_EQ(e.host.shownModes.back(), 4);
        EXPECT_EQ(e.engine.State().modeBits, 4);
    }
}

TEST(AcquisitionCycle, TheFirstCycleShowsTheAmplifiersModeWhateverItIs) {
    // For every listed mode, with or without the battery flag, Settle shows the mode once, along
    // with the matching flags.
    for (const int mode : {0, 1, 3, 4, 8, 16, 20, 24}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        for (const bool battery : {false, true}) {
            SimEngine e(mode);
            e.sim.Set("Battery", battery ? 1 : 0);
            e.Settle();
            EXPECT_EQ(e.host.shownModes, std::vector<int>{mode});
            EXPECT_EQ(e.engine.State().speedMode.mode, mode);
            ASSERT_FALSE(e.host.shownFlags.empty());
            EXPECT_EQ(e.host.shownFlags.back(), battery ? kFlagBattery : 0);
        }
    }
}

// Flags are shown only when they change. The cycle after CMS is set adds nothing, so five states
// give four entries: 0, battery, battery|CMS, CMS.
TEST(AcquisitionCycle, BatteryAndCmsFlagsAreShownWhenTheyChange) {
    SimEngine e(4);
    e.Settle();
    e.sim.Set("Battery", 1);
    e.engine.Cycle();
    e.sim.Set("CMS", 1);
    e.engine.Cycle();
    e.engine.Cycle();
    e.sim.Set("Battery", 0);
    e.engine.Cycle();
    EXPECT_EQ(e.host.shownFlags,
              (std::vector<int>{0, kFlagBattery, kFlagBattery | kFlagCms, kFlagCms}));
}

// Offset levels from the frames a monitoring tick examined.
TEST(AcquisitionCycle, OffsetLevelsFollowEachChannelsMeanAndSkipSwitchedOffChannels) {
    SimEngine e(4);
    e.Settle();
    const std::vector<int> on = {0, 1, 2, 4, 5, 6, 7, 9, 256, 257};
    e.SwitchOn(on);
    e.engine.SetChannelCounts(10, 2);  // cells 3 and 8 are off

    const int64_t first = e.sim.Frame();
    const int64_t frames = e.framesPerPollWait;
    const uint64_t failed = e.engine.FailedCycles();
    e.engine.Cycle();
    ASSERT_EQ(e.engine.FailedCycles(), failed) << "a monitoring tick that succeeds";

    const auto& map = e.engine.UpdateShownStates();
    for (int cell : on) {
        // Pin cell c maps to slot c + 2; extra cell 256 + k maps to slot 234 + k. So cell 5 is
        // slot 7 and cell 257 is slot 235.
        const int slot = cell < 256 ? cell + 2 : 232 + 2 + (cell - 256);
        int32_t sum = 0;
        for (int64_t f = first; f < first + frames; ++f) sum += ExpectedValue(slot, f) >> 14;
        const int level = e.settings.OffsetClass(std::abs(sum / static_cast<int32_t>(frames))) + 1;
        EXPECT_EQ(map[cell], level) << "cell " << cell;
        // The simulator sets each channel's offset inside a known class band.
        EXPECT_EQ(map[cell], sim::SimOffsetClass(slot - 2) + 1) << "cell " << cell;
        EXPECT_EQ(e.engine.State().offsetSum[slot], level) << "slot " << slot;
    }
    EXPECT_EQ(map[3], 0);
    EXPECT_EQ(map[8], 0);
    EXPECT_GT(e.host.gridRefreshes, 0);

    // Starting a run must not write the off cells either.
    e.Go(10, 2);
    e.sim.step(100);
    e.engine.Cycle();
    EXPECT_EQ(map[3], 0) << "not written while running either";
    EXPECT_EQ(map[8], 0);
}

// With the timer stopped before any cycle, Cycle returns at once: no mode is shown and no data is
// seen.
TEST(AcquisitionCycle, WithoutATimerACycleDoesNothing) {
    SimEngine e(4);
    e.engine.StopTimer();
    e.engine.Cycle();
    EXPECT_TRUE(e.host.shownModes.empty());
    EXPECT_FALSE(e.engine.State().dataSeen);
}

// The timer thread ticks the cycle; once StopTimer returns no tick runs,
// even one that was waiting for the cycle lock held by the caller.
TEST(AcquisitionCycle, TheTimerTicksUntilStopped) {
    SimEngine e(4);
    std::mutex mutex;
    std::condition_variable ticked;
    int ticks = 0;
    e.driver.SetPollWait([&] {
        e.sim.step(64);
        std::lock_guard lock(mutex);
        ++ticks;
        ticked.notify_all();
    });
    e.engine.StartTimer(1);
    EXPECT_NE(e.engine.State().timerId, 0u);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ticked.wait_for(lock, 60s, [&] { return ticks >= 3; }));
    }
    {
        std::lock_guard cycle(e.engine.CycleLock());
        e.engine.StopTimer();
    }
    EXPECT_EQ(e.engine.State().timerId, 0u);
    std::lock_guard lock(mutex);
    const int stoppedAt = ticks;
    e.engine.Cycle();
    EXPECT_EQ(ticks, stoppedAt) << "without a timer a cycle returns at once";
}

// A tick that passed the timer check just before StopTimer took the cycle
// lock must not run once StopTimer has let go of it.
TEST(AcquisitionCycle, ATickCaughtByStopTimerBeforeTheCycleLockDoesNotRun) {
    const struct {
        const char* name;
        bool timerThread;
    } cases[] = {{"manual tick", false}, {"timer tick", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimEngine e(4);
        std::mutex mutex;
        std::condition_variable stopped;
        bool stopDone = false;
        e.engine.SetBeforeCycleLockHook([&] {
            std::lock_guard lock(mutex);
            if (stopDone) return;
            e.engine.StopTimer();
            stopDone = true;
            stopped.notify_all();
        });
        if (c.timerThread) {
            e.engine.StartTimer(1);
            std::unique_lock lock(mutex);
            ASSERT_TRUE(stopped.wait_for(lock, 60s, [&] { return stopDone; }));
        } else {
            e.engine.Cycle();
            ASSERT_TRUE(stopDone);
        }
        // Waits for the tick that stopped its own timer to end.
        e.engine.StopTimer();
        EXPECT_TRUE(e.host.shownModes.empty());
        EXPECT_FALSE(e.engine.State().dataSeen);
        EXPECT_EQ(e.engine.FailedCycles(), 0u);
    }
}

// Marking turns status inputs into stored values; decimation decides which
// values reach the buffers.
class EveryOther : public DecimationStep {
  public:
    // phase is reset for each channel. The status channel returns false, and in the test below it
    // keeps all 40 values, while data channels go through Feed.
    bool BeginChannel(int, bool isStatus) override {
        phase = 0;
        ++begun;
        return !isStatus;
    }
    bool Feed(int32_t value, int32_t* out) override {
        *out = value;
        // Keeps every second value of a channel: the 2nd, 4th and so on. Of 40 frames, 20 are
        // kept, taken from frames first+1, first+3, and so on.
        return ++phase % 2 == 0;
    }
    void EndPass() override { ++passes; }
    int phase = 0, begun = 0, passes = 0;
};

class TriggerMarker : public MarkingStep {
  public:
    // ORs a fixed pattern into the inputs whenever bit 0 is set and leaves other inputs unchanged.
    uint32_t Mark(uint32_t inputs) override {
        return (inputs & 1) != 0 ? inputs | 0xF4000000u : inputs;
    }
};

// The three channels are the status channel and cells 0 and 256, so one cycle begins three
// channels and ends one pass. TriggerPeriodMs makes bit 0 pulse within the 40 frames, which the
// test checks through marked. One leading ReadNext is skipped in each copy before the values are
// compared.
TEST(AcquisitionCycle, MarkingAndDecimationStepsShapeTheBuffers) {
    SimEngine e(4);
    EveryOther decimation;
    TriggerMarker marking;
    e.engine.SetDecimationStep(&decimation);
    e.engine.SetMarkingStep(&marking);
    e.sim.Set("TriggerPeriodMs", 20);
    e.Settle();
    e.SwitchOn({0, 256});
    e.Go(8, 1);
    e.recording.Take();

    decimation.begun = decimation.passes = 0;
    e.sim.step(40);
    const int64_t first = e.NextFrame();
    e.engine.Cycle();
    EXPECT_EQ(decimation.begun, 3);
    EXPECT_EQ(decimation.passes, 1);

    auto copies = e.TakeCopies();
    ASSERT_EQ(copies.size(), 3u);
    AcqChannel status = copies[0];
    ASSERT_EQ(status.cycleCount, 40);
    status.ReadNext();
    bool marked = false;
    for (int k = 0; k < 40; ++k) {
        const uint32_t inputs = static_cast<uint32_t>(ExpectedValue(1, first + k));
        const int32_t want = static_cast<int32_t>(marking.Mark(inputs));
        marked = marked || want != static_cast<int32_t>(inputs);
        EXPECT_EQ(status.ReadNext(), want) << k;
    }
    EXPECT_TRUE(marked) << "the trigger input pulsed within the batch";
    for (int i = 1; i < 3; ++i) {
        AcqChannel data = copies[i];
        ASSERT_EQ(data.cycleCount, 20);
        data.ReadNext();
        for (int j = 0; j < 20; ++j) {
            EXPECT_EQ(data.ReadNext(), ExpectedValue(data.slot, first + 2 * j + 1)) << j;
        }
    }
    const auto batches = e.recording.Take();
    ASSERT_EQ(batches.size(), 1u);
    // The recording count is per data channel, so it is 20, the decimated count.
    EXPECT_EQ(batches[0].count, 20) << "values per data channel";
}

}  // namespace
}  // namespace ondrix
