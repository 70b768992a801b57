/*
 * Tests AcquisitionControl's Go/stop toggle on an AcquisitionEngine that has no driver. Fakes
 * stand in for the host window, the recording file, the prompt and the screen-saver guard. The
 * fixture wires the control to these fakes and swaps its timer for a recorder of periods. Each
 * test then calls Go and checks the result code, the recorded periods, the boxes shown, the guard
 * counts and the messages the views receive. A replacement nothrow operator new[] lets one chosen
 * array allocation fail, so the engine can be denied memory for its sample block. Stop tests cover
 * waiting out a record in progress, through host-scheduled retries or a wait the caller supplies.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/AcquisitionControl.h"
#include "engine/AcquisitionEngine.h"
#include "platform/Sanitizers.h"
#include "platform/ScreenSaverGuard.h"
#include "settings/ProgramSettings.h"
#include "support/FakeView.h"

// ThreadSanitizer's runtime defines operator new itself, so under it no
// allocation can be made to fail and the cases that need one are skipped.
#ifdef ONDRIX_TSAN
constexpr bool kAllocationsCanFail = false;
#else
constexpr bool kAllocationsCanFail = true;
#endif

// Array allocations of exactly this many bytes fail once (0 = none), so the
// engine can be made to run out of memory for its sample block.
static std::atomic<std::size_t> gFailArrayOfBytes{0};

#ifndef ONDRIX_TSAN
// Replaces the nothrow array new for the whole test binary. The first request whose size equals
// gFailArrayOfBytes returns null. Every other request goes to the throwing form, and any bad_alloc
// is turned into null, as the nothrow form must do. The size != 0 guard keeps a zero-byte request
// from matching the disabled value 0.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    std::size_t expected = size;
    // compare_exchange_strong tests the size and clears it to 0 in one atomic step, so only one
    // allocation fails, even across threads. With gFailArrayOfBytes = 4000, the first new[](4000)
    // returns null and later ones succeed.
    if (size != 0 && gFailArrayOfBytes.compare_exchange_strong(expected, 0)) return nullptr;
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
#endif

namespace ondrix {
namespace {

using namespace std::chrono_literals;
using Result = AcquisitionControl::GoResult;

// Counts the views Go asks to open and records each stop-retry delay instead of scheduling it.
// Returning true reports the retry as scheduled, so the tests call RetryStop themselves.
class ControlHost : public test::FakeHost {
  public:
    void OpenSnapshotView() override { ++snapshotViewsOpened; }
    void OpenOscilloscopeView() override { ++oscilloscopeViewsOpened; }
    bool ScheduleStopRetry(std::chrono::milliseconds delay) override {
        retries.push_back(delay);
        return true;
    }
    int snapshotViewsOpened = 0;
    int oscilloscopeViewsOpened = 0;
    std::vector<std::chrono::milliseconds> retries;
};

class FileHooks : public test::FakeRecording {
  public:
    // open, setUp and records all start false, so by default Go sees no file to check or continue.
    FileHooks() { open = setUp = records = false; }
    // Counts calls and keeps the channel count and mode bits passed in, so tests can tell whether
    // Go set the file up and with which list.
    bool SetUp(const ChannelList& channels, const AcqAndTrigSettings&, int modeBits) override {
        ++setUps;
        setUpChannels = channels.Count();
        setUpModeBits = modeBits;
        return true;
    }
    // Go compares these bits with the amplifier's mode; a mismatch blocks the start while a file
    // is open.
    int FileModeBits() const override { return fileModeBits; }
    bool RecordInProgress() const override { return inProgress; }
    void SetWriteDisabled(bool disabled) override { writeDisabled = disabled; }

    int fileModeBits = 0;
    bool inProgress = false;
    bool writeDisabled = false;
    int setUps = 0;
    int setUpChannels = -1;
    int setUpModeBits = -1;
};

// Counts Engage and Release so tests can check that the guard is engaged once per start and
// released once per real stop.
class CountingGuard : public ScreenSaverGuard {
  public:
    void Engage() override { ++engaged; }
    void Release() override { ++released; }
    int engaged = 0;
    int released = 0;
};

// An engine with no driver (mode 0 at 2048 Hz, as after start-up), three of
// eight pin channels switched on, and Go's timer replaced by a recorder.
class Control : public ::testing::Test {
  protected:
    // host.mode 0 matches the engine's start-up mode. Cells 0, 3 and 7 are switched on before
    // SetChannelCounts(8, 0), which builds the channel list Go later attaches buffers to; after Go
    // that list holds four entries.
    void SetUp() override {
        host.mode = 0;
        control = std::make_unique<AcquisitionControl>(engine, settings);
        control->SetHost(&host);
        engine.SetOutputLayout(&host);
        control->SetPrompt(&prompt);
        control->SetRecordingHooks(&file);
        control->SetScreenSaverGuard(&guard);
        // The starter only records the period, so no tick ever runs and the tests drive every
        // state change themselves.
        control->SetTimerStarter([this](int period) { periods.push_back(period); });
        engine.ChannelStateMap()[0] = 255;
        engine.ChannelStateMap()[3] = 255;
        engine.ChannelStateMap()[7] = 255;
        engine.SetChannelCounts(8, 0);
    }

    // The pointer is pushed while holding the engine's view-list lock, which guards
    // engine.Views(). The returned reference stays valid because views is a std::list.
    test::FakeView& AddView(test::FakeView::Shows shows) {
        test::FakeView& view = views.emplace_back(shows);
        std::lock_guard lock(engine.ViewListLock());
        engine.Views().push_back(&view);
        return view;
    }

    ProgramSettings settings;
    AcquisitionEngine engine{settings};
    ControlHost host;
    test::ScriptedPrompt prompt{PromptAnswer::Ok};
    FileHooks file;
    CountingGuard guard;
    std::unique_ptr<AcquisitionControl> control;
    std::vector<int> periods;
    // A std::list, because AddView hands out references and the engine stores pointers; a vector's
    // reallocation would invalidate both.
    std::list<test::FakeView> views;
};

// Each case runs a full start and stop so the next one starts fresh. 50 and 1000 are inclusive
// bounds: 49, 1001, 0, 40 and 2000 all become 250, while 50 and 1000 pass through unchanged.
TEST_F(Control, TimerPeriodOutsideFiftyToThousandMsFallsBackTo250) {
    const struct {
        int mainTimer;
        int period;
    } cases[] = {{40, 250}, {2000, 250}, {50, 50}, {1000, 1000}, {49, 250}, {1001, 250}, {0, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mainTimer);
        settings.MainTimer = c.mainTimer;
        periods.clear();
        ASSERT_EQ(control->Go(), Result::Started);
        EXPECT_EQ(periods, std::vector<int>{c.period});
        EXPECT_TRUE(control->Running());
        ASSERT_EQ(control->Go(), Result::Stopped);
        EXPECT_FALSE(control->Running());
    }
}

// Go disables the panel, engages the guard once, allocates the sample block and refreshes the
// commands.
TEST_F(Control, GoStartsWithBuffersAttachedAndPanelDisabled) {
    ASSERT_EQ(control->Go(), Result::Started);
    EXPECT_FALSE(host.panelEnabled);
    EXPECT_EQ(guard.engaged, 1);
    ASSERT_NE(engine.SampleBlock(), nullptr);
    ASSERT_EQ(engine.Channels().Count(), 4);
    for (int i = 0; i < engine.Channels().Count(); ++i) {
        // Each channel's items pointer must sit one slot past its offset in the shared block; a
        // channel at offset 10 reads from SampleBlock() + 11.
        EXPECT_EQ(engine.Channels()[i].items,
                  engine.SampleBlock() + engine.Channels()[i].offset + 1);
    }
    // Without a file the recording object is still set up, for the live list.
    EXPECT_EQ(file.setUps, 1);
    EXPECT_EQ(file.setUpChannels, 4);
    EXPECT_GT(host.commandRefreshes, 0);
}

// With every cell off, Go asks an Ok/Cancel question. Ok goes on to a normal start with one timer
// period. Cancel returns Cancelled and starts no timer.
TEST_F(Control, NoActiveChannelsAsksWhetherToContinue) {
    const struct {
        PromptAnswer answer;
        Result result;
    } cases[] = {{PromptAnswer::Ok, Result::Started}, {PromptAnswer::Cancel, Result::Cancelled}};
    engine.ChannelStateMap().fill(0);
    engine.SetChannelCounts(8, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        prompt.answer = c.answer;
        // Cleared for each case, so Asked() holds only this Go's question.
        prompt.Clear();
        periods.clear();
        EXPECT_EQ(control->Go(), c.result);
        ASSERT_EQ(test::Texts(prompt.Asked()),
                  std::vector<std::string>{"No active channels!!!\nContinue?"});
        EXPECT_EQ(prompt.Asked().back().caption, "Warning");
        EXPECT_EQ(prompt.Asked().back().buttons, PromptButtons::OkCancel);
        const bool started = c.result == Result::Started;
        EXPECT_EQ(control->Running(), started);
        EXPECT_EQ(periods.size(), started ? 1u : 0u);
        if (started) {
            prompt.Clear();
            EXPECT_EQ(control->Go(), Result::Stopped);
            EXPECT_TRUE(prompt.Asked().empty()) << "stopping asks nothing";
        }
    }
}

// The file's mode bits (4) differ from the amplifier's mode (0), so Go shows the message with an
// empty caption. It starts no timer, leaves the guard untouched and does not set the file up.
TEST_F(Control, FileRecordedInAnotherModeKeepsAcquisitionStopped) {
    file.open = file.setUp = file.records = true;
    file.fileModeBits = 4;  // the amplifier now reports mode bits 0
    EXPECT_EQ(control->Go(), Result::ModeMismatch);
    EXPECT_EQ(test::Texts(prompt.Shown()),
              std::vector<std::string>{"Input mode changed from 4 to 0.\nSwitch back "
                                       "to mode 4\nor close the file and open a new "
                                       "one."});
    EXPECT_EQ(test::Captions(prompt.Shown()), std::vector<std::string>{""});
    EXPECT_FALSE(control->Running());
    EXPECT_TRUE(periods.empty());
    EXPECT_EQ(guard.engaged, 0);
    EXPECT_EQ(file.setUps, 0);

    // Same mode: the file goes on, without being set up again.
    file.fileModeBits = 0;
    prompt.Clear();
    // With matching bits Go starts, and SetUp is still not called, because the file reports that
    // it is already set up.
    EXPECT_EQ(control->Go(), Result::Started);
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_EQ(file.setUps, 0);
}

// The failing size is totalSamples int32 values, the size of the sample block's array; 1000
// samples would fail at 4000 bytes. After the failure the list is empty with zero capacity, and
// the panel stays enabled.
TEST_F(Control, OutOfMemoryForBuffersLeavesAcquisitionStoppedWithAnEmptyList) {
    if (!kAllocationsCanFail) GTEST_SKIP() << "no allocation fails under ThreadSanitizer";
    const auto total = static_cast<std::size_t>(engine.State().totalSamples);
    gFailArrayOfBytes = total * sizeof(int32_t);
    EXPECT_EQ(control->Go(), Result::NoMemory);
    // Reset at once, in case Go never made an allocation of that size, so no later allocation
    // fails by accident.
    gFailArrayOfBytes = 0;

    EXPECT_EQ(test::Texts(prompt.Shown()),
              std::vector<std::string>{"No memory for channel buffer"});
    EXPECT_EQ(test::Captions(prompt.Shown()), std::vector<std::string>{""});
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(engine.Channels().Count(), 0);
    EXPECT_EQ(engine.Channels().Capacity(), 0);
    EXPECT_TRUE(periods.empty());
    EXPECT_EQ(guard.engaged, 0);
    EXPECT_TRUE(host.panelEnabled) << "the layout must stay changeable to rebuild the list";

    // The next layout change rebuilds the list and Go works again.
    engine.SetChannelCounts(8, 0);
    EXPECT_EQ(control->Go(), Result::Started);
}

// Records which of the engine's locks another thread could not take while a
// box was up: a modal box on the window thread must hold none of them.
class LockProbePrompt : public test::ScriptedPrompt {
  public:
    // Probes the engine's cycle, data and view-list locks each time a box is shown or a question
    // is asked.
    explicit LockProbePrompt(AcquisitionEngine& engine) : ScriptedPrompt(PromptAnswer::Ok) {
        locks_ = {{"cycle", &engine.CycleLock()},
                  {"data", &engine.DataLock()},
                  {"view list", &engine.ViewListLock()}};
    }
    // Probes before passing the call on, so the lock state is captured while the box would be up.
    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override {
        Probe();
        ScriptedPrompt::Show(text, caption, icon);
    }
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon) override {
        Probe();
        return ScriptedPrompt::Ask(text, caption, buttons, icon);
    }
    std::vector<std::string> held;

  private:
    // Tries each lock from a new thread, so a lock held by the thread showing the box counts as
    // held. Any lock taken is released at once. join() makes sure held is filled before the prompt
    // answers.
    void Probe() {
        std::thread([this] {
            for (const auto& [name, lock] : locks_) {
                if (lock->TryLock()) {
                    lock->Unlock();
                } else {
                    held.push_back(name);
                }
            }
        }).join();
    }
    std::vector<std::pair<std::string, CriticalSection*>> locks_;
};

// arrange changes the engine or the file before Go; text is the only box text the prompt must
// record.
struct PromptCase {
    const char* name;
    std::function<void(AcquisitionEngine&, FileHooks&)> arrange;
    Result result;
    const char* text;
};

class ControlPrompts : public Control, public ::testing::WithParamInterface<PromptCase> {};

// The NoMemory case is skipped under ThreadSanitizer. gFailArrayOfBytes is reset after Go so a
// failure that was never used cannot reach later tests.
TEST_P(ControlPrompts, BoxesAreShownWithNoEngineLockHeld) {
    if (!kAllocationsCanFail && GetParam().result == Result::NoMemory) {
        GTEST_SKIP() << "no allocation fails under ThreadSanitizer";
    }
    LockProbePrompt probe(engine);
    control->SetPrompt(&probe);
    GetParam().arrange(engine, file);
    EXPECT_EQ(control->Go(), GetParam().result);
    gFailArrayOfBytes = 0;
    ASSERT_EQ(test::Texts(probe.entries), std::vector<std::string>{GetParam().text});
    EXPECT_EQ(probe.held, std::vector<std::string>{});
    EXPECT_EQ(control->Running(), GetParam().result == Result::Started);
}

// The lambda gives each case its name as the test-name suffix.
INSTANTIATE_TEST_SUITE_P(
    Go, ControlPrompts,
    ::testing::Values(
        PromptCase{"NoActiveChannels",
                   [](AcquisitionEngine& engine, FileHooks&) {
                       engine.ChannelStateMap().fill(0);
                       engine.SetChannelCounts(8, 0);
                   },
                   Result::Started, "No active channels!!!\nContinue?"},
        PromptCase{"InputModeChanged",
                   [](AcquisitionEngine&, FileHooks& file) {
                       file.open = file.setUp = file.records = true;
                       file.fileModeBits = 4;
                   },
                   Result::ModeMismatch,
                   "Input mode changed from 4 to 0.\nSwitch back to mode 4\nor close the file "
                   "and open a new one."},
        PromptCase{"NoMemoryForBuffer",
                   [](AcquisitionEngine& engine, FileHooks&) {
                       gFailArrayOfBytes =
                           static_cast<std::size_t>(engine.State().totalSamples) * sizeof(int32_t);
                   },
                   Result::NoMemory, "No memory for channel buffer"}),
    [](const ::testing::TestParamInfo<PromptCase>& param) { return param.param.name; });

// In triggered mode, stopping while a record is in progress asks the gate to pause and returns
// StopPending. The host is asked to retry after 200 ms on each attempt. The run, the guard and the
// view all stay as they were until the record ends.
TEST_F(Control, StopWaitsForTheRecordInProgressIn200MsSteps) {
    settings.AcqAndTrig.AcqMode = GateState::kTriggered;  // armed, so stop asks for a pause
    test::CollectingMailbox<TraceMessage>& trace = AddView(test::FakeView::Shows::Live).trace;
    ASSERT_EQ(control->Go(), Result::Started);
    // Drains what Go sent, so only what the stop sends is left to inspect.
    trace.Take();

    file.inProgress = true;
    EXPECT_EQ(control->Go(), Result::StopPending);
    EXPECT_TRUE(control->Gate().PauseRequested());
    EXPECT_EQ(control->RetryStop(), Result::StopPending);
    EXPECT_EQ(host.retries, (std::vector<std::chrono::milliseconds>{200ms, 200ms}));
    EXPECT_TRUE(control->Running());
    EXPECT_EQ(guard.released, 0);
    EXPECT_TRUE(trace.Take().empty());

    file.inProgress = false;
    EXPECT_EQ(control->RetryStop(), Result::Stopped);
    EXPECT_EQ(host.retries.size(), 2u);
    EXPECT_FALSE(control->Running());
    EXPECT_TRUE(host.panelEnabled);
    EXPECT_EQ(guard.engaged, 1);
    EXPECT_EQ(guard.released, 1);
    // The real stop sends one NewData with count 0 and null channels, the end-of-run marker for
    // the view.
    const auto messages = trace.Take();
    ASSERT_EQ(messages.size(), 1u);
    const auto* end = std::get_if<msg::NewData>(&messages[0]);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->count, 0);
    EXPECT_EQ(end->channels, nullptr);
}

// The engine stops on its own between the pending stop and the retry. RetryStop reports Stopped
// and does not call Go again, so periods still holds one entry.
TEST_F(Control, RetriedStopDoesNotRestartARunThatEndedMeanwhile) {
    ASSERT_EQ(control->Go(), Result::Started);
    file.inProgress = true;
    ASSERT_EQ(control->Go(), Result::StopPending);
    engine.Stop();  // as a failing cycle does
    EXPECT_EQ(control->RetryStop(), Result::Stopped);
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(periods.size(), 1u) << "no second start";
}

// StopAndWait calls the given wait with 200 ms instead of asking the host to schedule a retry. The
// lambda keeps the record going after the first two waits and ends it after the third, so exactly
// three waits happen before Stopped.
TEST_F(Control, StopAndWaitRetriesThroughTheCallersWait) {
    ASSERT_EQ(control->Go(), Result::Started);
    file.inProgress = true;
    std::vector<std::chrono::milliseconds> waits;
    const Result result = control->StopAndWait([&](std::chrono::milliseconds delay) {
        waits.push_back(delay);
        file.inProgress = waits.size() < 3;
    });
    EXPECT_EQ(result, Result::Stopped);
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{200ms, 200ms, 200ms}));
    EXPECT_TRUE(host.retries.empty()) << "the caller waits, the host schedules nothing";
    EXPECT_FALSE(control->Running());
    EXPECT_EQ(guard.released, 1);
}

// A manual Cycle with no driver leaves the mode at -1. Go then returns Ignored without asking
// anything or starting a timer.
TEST_F(Control, GoWithoutAValidModeDoesNothing) {
    engine.EnableManualTicks();
    engine.Cycle();  // no driver: the tail shows the disconnected state
    ASSERT_EQ(engine.State().speedMode.mode, -1);
    EXPECT_EQ(control->Go(), Result::Ignored);
    EXPECT_FALSE(control->Running());
    EXPECT_TRUE(prompt.Asked().empty());
    EXPECT_TRUE(periods.empty());
}

// The oscilloscope view opens on every start. A snapshot view opens in triggered mode even without
// a file, but in gated mode only with a file. The counts are reset for each case.
TEST_F(Control, GoOpensTheViewsItNeeds) {
    const struct {
        const char* name;
        int acqMode;
        bool fileOpen;
        int snapshotViews;
    } cases[] = {
        {"triggered without file", GateState::kTriggered, false, 1},
        {"gated without file", GateState::kGated, false, 0},
        {"gated with a file", GateState::kGated, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.AcqAndTrig.AcqMode = c.acqMode;
        file.open = c.fileOpen;
        host.snapshotViewsOpened = host.oscilloscopeViewsOpened = 0;
        ASSERT_EQ(control->Go(), Result::Started);
        EXPECT_EQ(host.snapshotViewsOpened, c.snapshotViews);
        EXPECT_EQ(host.oscilloscopeViewsOpened, 1);
        ASSERT_EQ(control->Go(), Result::Stopped);
    }
}

// Views that are already open are reused, not opened again. The live view gets only a Rate of 512.
// The file view gets a SnapSetup that points at the file hooks and at the control's settings copy,
// then a Rate, plus a SelectionChanged on its panel and one live set (8, 0) that matches
// SetChannelCounts.
TEST_F(Control, GoTellsExistingViewsTheRateAndTheRecording) {
    test::FakeView& oscView = AddView(test::FakeView::Shows::Live);
    test::FakeView& snapView = AddView(test::FakeView::Shows::File);
    settings.AcqAndTrig.AcqMode = GateState::kTriggered;
    host.dataRate = 512;

    ASSERT_EQ(control->Go(), Result::Started);
    EXPECT_EQ(host.snapshotViewsOpened, 0);
    EXPECT_EQ(host.oscilloscopeViewsOpened, 0);
    EXPECT_FALSE(control->IgnoreViewActivation());

    const auto osc = oscView.trace.Take();
    ASSERT_EQ(osc.size(), 1u);
    const auto* rate = std::get_if<msg::Rate>(&osc[0]);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->rate, 512);
    EXPECT_TRUE(oscView.panel.Take().empty());

    const auto snap = snapView.trace.Take();
    ASSERT_EQ(snap.size(), 2u);
    const auto* setup = std::get_if<msg::SnapSetup>(&snap[0]);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->file, static_cast<RecordingHooks*>(&file));
    EXPECT_EQ(setup->settings, &control->Settings());
    EXPECT_TRUE(std::holds_alternative<msg::Rate>(snap[1]));
    const auto panel = snapView.panel.Take();
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<msg::SelectionChanged>(panel[0]));
    EXPECT_EQ(snapView.LiveSets(), (std::vector<std::pair<int, int>>{{8, 0}}));
    EXPECT_TRUE(oscView.LiveSets().empty());
    EXPECT_TRUE(oscView.Counts().empty());
    EXPECT_EQ(control->Settings().AcqMode, GateState::kTriggered) << "the copy taken at Go";
}

// Test sends one msg::Test to every view. Each toggle flips the control's flag and passes it to
// the recording hooks. The three calls together add three command refreshes.
TEST_F(Control, TestAndWriteDisableCommands) {
    test::CollectingMailbox<TraceMessage>& a = AddView(test::FakeView::Shows::Live).trace;
    test::CollectingMailbox<TraceMessage>& b = AddView(test::FakeView::Shows::File).trace;
    const int refreshes = host.commandRefreshes;
    control->Test();
    for (test::CollectingMailbox<TraceMessage>* trace : {&a, &b}) {
        const auto messages = trace->Take();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<msg::Test>(messages[0]));
    }
    control->ToggleWriteDisabled();
    EXPECT_TRUE(control->WriteDisabled());
    EXPECT_TRUE(file.writeDisabled);
    control->ToggleWriteDisabled();
    EXPECT_FALSE(control->WriteDisabled());
    EXPECT_FALSE(file.writeDisabled);
    EXPECT_EQ(host.commandRefreshes, refreshes + 3);
}

}  // namespace
}  // namespace ondrix
