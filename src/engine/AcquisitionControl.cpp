/*
 * Starts and stops acquisition on the engine. Go either stops a running acquisition or, after an
 * optional warning about no active channels, calls Common. StopRequest stops the gate's requests
 * and reports StopPending while a record is being written; otherwise Common stops the engine.
 * Common works under the cycle lock. When starting, Start checks the file mode, starts the gate,
 * sets up recording and views, allocates buffers, designs the decimation filter under the data
 * lock, posts the data rate to the traces, starts the timer and marks the engine running. Notices
 * are shown only after the lock is released.
 */
#include "engine/AcquisitionControl.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "dsp/DecimationRates.h"
#include "engine/AcquisitionEngine.h"
#include "engine/ControlTexts.h"
#include "engine/EngineHost.h"
#include "engine/EngineTexts.h"
#include "engine/GateSettingsFromAcq.h"
#include "engine/RecordingHooks.h"
#include "platform/UserPrompt.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

AcquisitionControl::AcquisitionControl(AcquisitionEngine& engine, const ProgramSettings& settings)
    : engine_(engine), programSettings_(settings) {
    // The steps are registered and removed under the cycle lock, so a cycle never runs with a step
    // half set. The destructor removes them before the members they point to are destroyed.
    std::lock_guard cycle(engine_.CycleLock());
    engine_.SetMarkingStep(&marking_);
    engine_.SetDecimationStep(&decimation_);
}

AcquisitionControl::~AcquisitionControl() {
    std::lock_guard cycle(engine_.CycleLock());
    engine_.SetMarkingStep(nullptr);
    engine_.SetDecimationStep(nullptr);
}

void AcquisitionControl::SetHost(EngineHost* host) {
    host_ = host;
    engine_.SetHost(host);
}

void AcquisitionControl::SetPrompt(UserPrompt* prompt) {
    prompt_ = prompt;
    engine_.SetPrompt(prompt);
}

void AcquisitionControl::SetRecordingHooks(RecordingHooks* hooks) {
    recording_ = hooks;
    engine_.SetRecordingHooks(hooks);
}

void AcquisitionControl::SetScreenSaverGuard(ScreenSaverGuard* guard) {
    engine_.SetScreenSaverGuard(guard);
}

void AcquisitionControl::SetTimerStarter(TimerStarter starter) {
    timerStarter_ = std::move(starter);
}

int AcquisitionControl::TimerPeriod(int mainTimer) {
    // An out-of-range main timer setting falls back to the default period.
    if (mainTimer < kMinTimerPeriodMs || mainTimer > kMaxTimerPeriodMs) {
        return kDefaultTimerPeriodMs;
    }
    return mainTimer;
}

bool AcquisitionControl::Running() const {
    return engine_.State().running;
}

// ---- Go and stop ----------------------------------------------------------

AcquisitionControl::GoResult AcquisitionControl::Go() {
    if (engine_.StateSnapshot().speedMode.mode < 0) return GoResult::Ignored;
    // Go while running is a stop request that may schedule a retry.
    if (Running()) return StopRequest(true);

    // Without a prompt no question is asked and the run starts.
    if (engine_.StateSnapshot().activeChannels == 0 && prompt_ != nullptr) {
        const PromptAnswer answer = prompt_->Ask(kTextNoActiveChannels, kCaptionWarning,
                                                 PromptButtons::OkCancel, PromptIcon::Warning);
        if (answer != PromptAnswer::Ok) return GoResult::Cancelled;
    }
    return Common(false);
}

AcquisitionControl::GoResult AcquisitionControl::RetryStop() {
    return StopRequest(true);
}

AcquisitionControl::GoResult AcquisitionControl::StopAndWait(const Wait& wait) {
    for (;;) {
        // StopRequest(false) schedules no host retry. This loop waits kStopRetryDelay itself,
        // through wait when given or by sleeping this thread, until the result is no longer
        // StopPending.
        const GoResult result = StopRequest(false);
        if (result != GoResult::StopPending) return result;
        if (wait) {
            wait(kStopRetryDelay);
        } else {
            std::this_thread::sleep_for(kStopRetryDelay);
        }
    }
}

AcquisitionControl::GoResult AcquisitionControl::StopRequest(bool schedule) {
    if (Running()) {
        // The gate's requests stop first. While a record is in progress the engine is left running
        // and StopPending is returned.
        gate_.StopRequests();
        if (recording_ != nullptr && recording_->RecordInProgress()) {
            if (schedule && host_ != nullptr) host_->ScheduleStopRetry(kStopRetryDelay);
            RefreshCommands();
            return GoResult::StopPending;
        }
    }
    return Common(true);
}

// Holds the cycle lock throughout, so no cycle sees a half-started run.
AcquisitionControl::GoResult AcquisitionControl::Common(bool stopping) {
    std::unique_lock cycle(engine_.CycleLock());
    // Settings are copied under the lock; Start uses this copy, and snapshot views receive its
    // address.
    settings_ = programSettings_.AcqAndTrig;
    const int mainTimer = programSettings_.MainTimer;
    RefreshCommands();
    // The filter is freed on both paths, and Start designs it again.
    FreeFilter();

    // Decided under the lock: a cycle may have failed and stopped meanwhile,
    // and a stop request must then not start a new run.
    if (Running() || stopping) {
        // A stop request when nothing runs still returns Stopped.
        if (Running()) engine_.Stop();
        cycle.unlock();
        RefreshCommands();
        return GoResult::Stopped;
    }
    std::string notice;
    const GoResult result = Start(mainTimer, notice);
    cycle.unlock();
    // Shown only now: a modal box on this thread would hold the cycles off
    // while open, and its event loop could re-enter Go under our locks.
    if (!notice.empty() && prompt_ != nullptr) prompt_->Show(notice, "", PromptIcon::None);
    if (result == GoResult::Started) {
        engine_.KeepScreenAwake();
        if (host_ != nullptr) host_->SetHardwarePanelEnabled(false);
    }
    RefreshCommands();
    return result;
}

AcquisitionControl::GoResult AcquisitionControl::Start(int mainTimer, std::string& notice) {
    const AcquisitionState& state = engine_.State();
    // A file that already holds records must keep its mode bits; otherwise the engine stops and
    // Common shows the notice.
    if (FileHoldsRecords() && recording_->FileModeBits() != state.modeBits) {
        const int fileBits = recording_->FileModeBits();
        char text[160];
        std::snprintf(text, sizeof text, kTextInputModeChanged, fileBits, state.modeBits, fileBits);
        notice = text;
        engine_.Stop();
        return GoResult::ModeMismatch;
    }

    if (host_ != nullptr) host_->SetHardwarePanelEnabled(false);
    gate_.Start(ToGateSettings(settings_), static_cast<uint32_t>(state.speedMode.rate));
    // Set back to false on every path below, both on the SetUp failure and after the views are
    // handled.
    ignoreViewActivation_ = true;

    // Recording is set up only when the file holds no records yet; a file with records keeps its
    // earlier setup.
    if (recording_ != nullptr && !FileHoldsRecords() &&
        !recording_->SetUp(engine_.Channels(), settings_, state.modeBits)) {
        // No room for the records: stopped, and the panel is given back as
        // when the channel buffers fail.
        ignoreViewActivation_ = false;
        notice = kTextNoMemoryForBuffer;
        engine_.Stop();
        return GoResult::NoMemory;
    }

    const bool fileForWriting = recording_ != nullptr && recording_->IsOpenForWriting();
    // A snapshot view is opened only if none exists and either a file is open for writing or the
    // mode is triggered.
    if (!SnapshotViewExists() && (fileForWriting || settings_.AcqMode == GateState::kTriggered)) {
        if (host_ != nullptr) host_->OpenSnapshotView();
    }
    NotifySnapshotViews();
    ignoreViewActivation_ = false;
    if (!OscilloscopeViewExists() && host_ != nullptr) host_->OpenOscilloscopeView();

    if (!engine_.AllocateBuffers()) {
        // Still stopped: give the hardware panel back so the layout can be
        // changed, which rebuilds the emptied channel list.
        notice = kTextNoMemoryForBuffer;
        engine_.Stop();
        return GoResult::NoMemory;
    }

    const int modeRate = state.speedMode.rate;
    const OutputLayout* layout = engine_.Layout();
    // Without a layout both rates are the mode rate and both factors are 1, so the filter stays
    // absent. A mode rate of 16384 Hz with a data rate of 2048 Hz gives a data factor of 8.
    const int dataRate = layout != nullptr ? layout->DataOutputRate() : modeRate;
    const int statusRate = layout != nullptr ? layout->StatusOutputRate() : modeRate;
    {
        // The factors follow from the rates the channel list was built with,
        // so the buffers' rates and what the filter yields cannot disagree.
        std::lock_guard data(engine_.DataLock());
        filter_.Design(DecimationRates::DataFactor(modeRate, dataRate),
                       DecimationRates::DataFactor(modeRate, statusRate),
                       engine_.Channels().Count());
    }
    // Every view, live or snapshot, receives the data rate.
    PostToTraces(msg::Rate{dataRate, 0});

    const int period = TimerPeriod(mainTimer);
    // A timer starter, when set, replaces the engine's own timer.
    if (timerStarter_) {
        timerStarter_(period);
    } else {
        engine_.StartTimer(period);
    }
    // Running is set last, after the filter and the timer are in place.
    engine_.StartRunning();
    return GoResult::Started;
}

void AcquisitionControl::NotifySnapshotViews() {
    const AcquisitionState& state = engine_.State();
    std::lock_guard views(engine_.ViewListLock());
    for (ViewSubscriber* view : engine_.Views()) {
        // Only snapshot views, those not showing the live signal, are set up.
        if (view->ShowsLiveSignal()) continue;
        view->TakeLiveChannelSet(state.pinCount, state.extraCount);
        view->RedrawGrids();
        view->PostPanel(msg::SelectionChanged{});
        view->PostTrace(msg::SnapSetup{recording_, &settings_});
    }
}

bool AcquisitionControl::SnapshotViewExists() {
    std::lock_guard views(engine_.ViewListLock());
    for (const ViewSubscriber* view : engine_.Views()) {
        if (!view->ShowsLiveSignal()) return true;
    }
    return false;
}

bool AcquisitionControl::OscilloscopeViewExists() {
    std::lock_guard views(engine_.ViewListLock());
    for (const ViewSubscriber* view : engine_.Views()) {
        if (view->ShowsLiveSignal()) return true;
    }
    return false;
}

void AcquisitionControl::PostToTraces(const TraceMessage& message) {
    std::lock_guard views(engine_.ViewListLock());
    for (ViewSubscriber* view : engine_.Views()) view->PostTrace(message);
}

void AcquisitionControl::FreeFilter() {
    // Taken under the data lock, the lock the cycle runs the filter under.
    std::lock_guard data(engine_.DataLock());
    filter_.Free();
}

void AcquisitionControl::RefreshCommands() {
    if (host_ != nullptr) host_->RefreshCommandStates();
}

bool AcquisitionControl::FileHoldsRecords() const {
    // True only with hooks, a file open for writing and records already in it.
    return recording_ != nullptr && recording_->IsOpenForWriting() && recording_->HoldsRecords();
}

// ---- the other commands ---------------------------------------------------

void AcquisitionControl::Test() {
    PostToTraces(msg::Test{});
    RefreshCommands();
}

void AcquisitionControl::Pause() {
    gate_.PauseCommand();
    RefreshCommands();
}

void AcquisitionControl::ToggleWriteDisabled() {
    // The flag toggles even without recording hooks; it is forwarded only when they exist.
    writeDisabled_ = !writeDisabled_;
    if (recording_ != nullptr) recording_->SetWriteDisabled(writeDisabled_);
    RefreshCommands();
}

void AcquisitionControl::ManualWrite() {
    gate_.ManualWriteCommand();
    RefreshCommands();
}

}  // namespace ondrix
