/*
 * Ties the acquisition engine, its control, the recording file and its thread, and the live
 * streams into the one object the program drives. The constructor wires them together. Engine
 * batches pass through a relay to the file's mailbox and to the run's live publisher, and engine
 * host calls pass through a layer that remembers the mode and flags shown. A run opens its streams
 * before Go and closes them whenever the control reports Stopped. Ending acquisition stops the
 * timer, closes the driver, ends the run, then ends the file's thread.
 */
#include "session/AcquisitionSession.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "bdf/BdfHeader.h"
#include "bdf/FileSummary.h"
#include "engine/AcquisitionControl.h"
#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "engine/ChannelList.h"
#include "engine/EngineHost.h"
#include "engine/EngineTexts.h"
#include "lsl/LslClock.h"
#include "lsl/Scope.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"
#include "recording/FileLifecycle.h"
#include "recording/ReviewOpener.h"
#include "session/HardwarePanelModel.h"
#include "session/LivePublisher.h"
#include "session/MarkerFollower.h"
#include "session/RunClock.h"
#include "session/SessionTexts.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

namespace {

// Passes the engine's batches on to the recording thread and to the live
// streams' publisher, and counts them.
class CountingRelay : public RecordingMailbox {
  public:
    CountingRelay(RecordingMailbox& target, RunClock& runClock, std::function<double()> clock)
        : target_(target), runClock_(runClock), clock_(std::move(clock)) {}

    // The cycle's thread, under the data lock: only queues. The batch says
    // where it stands in the run.
    bool Post(msg::NewBatch batch) override {
        // Counted before posting, so the total includes batches the recording mailbox refuses.
        delivered_ += batch.count;
        const bool posted = target_.Post(batch);
        // The run's sample count after this batch: first 4096 and count 512 give 4608, paired with
        // the clock reading for the run clock.
        const int64_t runDelivered = batch.first + batch.count;
        const double now = clock_();
        runClock_.Observe(runDelivered, now);
        // SetLive swaps the publisher from another thread, hence the lock. The return value is the
        // recording mailbox's answer alone.
        std::lock_guard lock(liveLock_);
        if (live_ != nullptr) live_->Post(batch, runDelivered, now);
        return posted;
    }
    int64_t Delivered() const { return delivered_.load(); }
    double Now() const { return clock_(); }

    // The session's thread: the run's batches go to `live` too, or no more.
    void SetLive(LivePublisher* live) {
        std::lock_guard lock(liveLock_);
        live_ = live;
    }

  private:
    RecordingMailbox& target_;
    RunClock& runClock_;
    const std::function<double()> clock_;
    std::atomic<int64_t> delivered_{0};
    std::mutex liveLock_;
    LivePublisher* live_ = nullptr;
};

// Stands between the engine and the program's host: keeps the mode and the
// flags last shown, so that a snapshot needs no lock the cycle holds while
// it calls out (Go opens views under the cycle lock).
class ShownState : public EngineHost {
  public:
    // Starts from the engine's mode number, so a snapshot before any ShowMode still has a mode.
    ShownState(EngineHost* host, int modeNumber) : host_(host), modeNumber_(modeNumber) {}

    void ShowMode(int modeNumber) override {
        // Stored before forwarding, so a snapshot taken during the host's call already sees the
        // new mode.
        modeNumber_ = modeNumber;
        if (host_ != nullptr) host_->ShowMode(modeNumber);
    }
    void ShowFlags(int flags) override {
        flags_ = flags;
        if (host_ != nullptr) host_->ShowFlags(flags);
    }
    void RefreshChannelGrids() override {
        if (host_ != nullptr) host_->RefreshChannelGrids();
    }
    void RefreshCommandStates() override {
        if (host_ != nullptr) host_->RefreshCommandStates();
    }
    void SetHardwarePanelEnabled(bool enabled) override {
        if (host_ != nullptr) host_->SetHardwarePanelEnabled(enabled);
    }
    void OpenSnapshotView() override {
        if (host_ != nullptr) host_->OpenSnapshotView();
    }
    void OpenOscilloscopeView() override {
        if (host_ != nullptr) host_->OpenOscilloscopeView();
    }
    bool ScheduleStopRetry(std::chrono::milliseconds delay) override {
        // Without a host no retry can be scheduled, so the answer is false.
        return host_ != nullptr && host_->ScheduleStopRetry(delay);
    }

    bool HasHost() const { return host_ != nullptr; }
    int ModeNumber() const { return modeNumber_; }
    int Flags() const { return flags_; }

  private:
    EngineHost* host_;
    std::atomic<int> modeNumber_;
    std::atomic<int> flags_{0};
};

// A plain cast that relies on the two enumerations sharing values; the static_assert below checks
// NoMemory.
AcquisitionSession::GoResult ToSession(AcquisitionControl::GoResult result) {
    return static_cast<AcquisitionSession::GoResult>(result);
}

}  // namespace

// Members go in a safe order: the control first, then the file and its
// thread (a batch takes the engine's data lock), the engine last, the model
// it asks for rates and labels after it. The driver
// belongs to the caller and outlives the session, which closes it before the
// engine's ring, where it writes, goes away.
struct AcquisitionSession::Parts {
    // Members are built in declaration order, not in this list's order. shown reads the engine's
    // mode, and relay needs the file's mailbox and runClock, all declared before them. The stream
    // clock defaults to the LSL clock.
    Parts(ProgramSettings& settings, const Ports& ports)
        : engine(settings),
          shown(ports.host, engine.StateSnapshot().speedMode.mode),
          file(settings),
          relay(file.ThreadMailbox(), runClock,
                ports.streamClock ? ports.streamClock : &lsl::LslClock),
          control(engine, settings),
          enginePrompt(ports.enginePrompt) {}

    HardwarePanelModel hardware;
    AcquisitionEngine engine;
    ShownState shown;
    BdfFile file;
    RunClock runClock;
    CountingRelay relay;
    AcquisitionControl control;
    UserPrompt* enginePrompt;
    // The live streams of the current run and the marker streams followed;
    // the session's thread only.
    std::unique_ptr<LivePublisher> live;
    // Kept after EndRun, so Streams can still report the finished run between runs.
    struct LastRun {
        std::string name;
        int64_t published = 0;
        uint64_t dropped = 0;
    } lastRun;
    std::string liveError;
    std::string liveNotice;  // the outlets' warning at the last Go
    std::unique_ptr<MarkerFollower> follower;
    std::string markerQuery;
    lsl::Scope markerScope = lsl::Scope::Machine;
    std::string markerError;
    // The file's count of dropped markers when the query was applied.
    int64_t markersDroppedBefore = 0;
    // Who brings annotations from outside: followed marker streams, scripts.
    std::atomic<bool> markerInput{false};
    std::atomic<bool> scriptInput{false};
};

static_assert(static_cast<int>(AcquisitionControl::GoResult::NoMemory) ==
              static_cast<int>(AcquisitionSession::GoResult::NoMemory));

AcquisitionSession::AcquisitionSession(ProgramSettings& settings, AmplifierDriver& driver,
                                       const Ports& ports)
    : driver_(driver), settings_(settings), parts_(std::make_unique<Parts>(settings, ports)) {
    AcquisitionEngine& engine = parts_->engine;
    AcquisitionControl& control = parts_->control;
    BdfFile& file = parts_->file;
    engine.SetDriver(&driver_);
    // Without a host, the control gets no host and the engine no hardware layout, rather than a
    // ShownState forwarding to nothing.
    control.SetHost(ports.host != nullptr ? &parts_->shown : nullptr);
    engine.SetOutputLayout(ports.host != nullptr ? &parts_->hardware : nullptr);
    control.SetPrompt(ports.enginePrompt);
    control.SetRecordingHooks(&file);
    control.SetScreenSaverGuard(ports.screenSaver);
    // A supplied timer starter puts the engine on manual ticks and lets the control start the
    // timer through it.
    if (ports.timerStarter) {
        engine.EnableManualTicks();
        control.SetTimerStarter(ports.timerStarter);
    }
    file.SetPrompt(ports.filePrompt);
    file.SetFrameMailbox(ports.frameMailbox);
    // The file writes its batches under the same data lock the engine uses for its channel data.
    file.SetDataLock(&engine.DataLock());
    // The engine posts to the relay, not to the file, so every batch is counted and can reach the
    // live publisher.
    engine.SetRecordingMailbox(&parts_->relay);
}

AcquisitionSession::~AcquisitionSession() {
    // Its thread calls into the session: it goes first.
    parts_->follower.reset();
    // Stops the timer, closes the driver and ends the run and the file's thread before the parts
    // are destroyed.
    EndAcquisition();
}

// ---- running ----------------------------------------------------------------

void AcquisitionSession::StartRecordingThread() {
    parts_->file.StartThread();
}

void AcquisitionSession::StartTimer(int periodMs) {
    // A period of 0 or less takes the period from the MainTimer setting.
    parts_->engine.StartTimer(periodMs > 0 ? periodMs
                                           : AcquisitionControl::TimerPeriod(settings_.MainTimer));
}

void AcquisitionSession::StopTimer() {
    parts_->engine.StopTimer();
}

void AcquisitionSession::EnableManualTicks() {
    parts_->engine.EnableManualTicks();
}

void AcquisitionSession::RunCycle() {
    parts_->engine.Cycle();
}

void AcquisitionSession::WaitForBatches() {
    parts_->file.WaitForBatches();
}

bool AcquisitionSession::Settle(int settled, int most) {
    AcquisitionEngine& engine = parts_->engine;
    engine.EnableManualTicks();
    int good = 0;
    // Needs `settled` consecutive cycles without a new failure, within `most` cycles. With 3 of
    // 10, the sequence fail, ok, ok, fail, ok, ok, ok succeeds after 7 cycles.
    for (int i = 0; i < most && good < settled; ++i) {
        const uint64_t failedBefore = engine.FailedCycles();
        engine.Cycle();
        good = engine.FailedCycles() == failedBefore ? good + 1 : 0;
    }
    // A streak alone is not enough: the engine must also report a valid speed mode.
    return good >= settled && engine.StateSnapshot().speedMode.Valid();
}

void AcquisitionSession::EndAcquisition() {
    // The timer stops first so no new cycle starts, then the driver closes while the engine's ring
    // it writes to still exists.
    parts_->engine.StopTimer();
    if (driver_.IsOpen()) driver_.Close();
    EndRun();
    // The file's thread ends last, after the run's streams have drained.
    parts_->file.EndThread();
}

void AcquisitionSession::EndAcquisition(const std::function<void()>& thenWithCyclesHeld) {
    // Holding the cycle lock keeps any cycle from running during the shutdown and the follow-up.
    std::lock_guard cycle(parts_->engine.CycleLock());
    EndAcquisition();
    if (thenWithCyclesHeld) thenWithCyclesHeld();
}

AcquisitionSession::Finished AcquisitionSession::Finish() {
    EndAcquisition();
    // The last records may still be on their way to the disk, or fail there.
    parts_->file.WaitUntilWritten();
    // The record count and lost flag are taken after the last write and before Close.
    Finished finished{Records(), FileLost()};
    finished.closed = parts_->file.Close();
    return finished;
}

// ---- the operator's commands ----------------------------------------------

AcquisitionSession::GoResult AcquisitionSession::Go() {
    // The streams are ready before the first batch of the run, so that it
    // is counted from its first sample.
    const bool starting =
        !parts_->control.Running() && parts_->engine.StateSnapshot().speedMode.mode >= 0;
    // Streams open only on a real start, when not running and the speed mode is known; a Go while
    // running leaves them alone.
    if (starting) StartRun();
    const GoResult result = ToSession(parts_->control.Go());
    // Stopped ends the run. A start that did not reach Started also closes the streams just
    // opened.
    if (result == GoResult::Stopped || (starting && result != GoResult::Started)) EndRun();
    return result;
}

AcquisitionSession::GoResult AcquisitionSession::RetryStop() {
    const GoResult result = ToSession(parts_->control.RetryStop());
    if (result == GoResult::Stopped) EndRun();
    return result;
}

AcquisitionSession::GoResult AcquisitionSession::Stop(
    const std::function<void(std::chrono::milliseconds)>& wait) {
    // The wait callback is passed to the control. The run ends only if the stop succeeded, so a
    // pending stop keeps the streams open.
    const GoResult result = ToSession(parts_->control.StopAndWait(wait));
    if (result == GoResult::Stopped) EndRun();
    return result;
}

void AcquisitionSession::StartRun() {
    // Any earlier run's streams are closed and recorded first.
    EndRun();
    parts_->liveError.clear();
    parts_->liveNotice.clear();

    LiveStreamConfig config;
    // An unknown scope index falls back to the machine scope.
    config.options.scope = lsl::ScopeFromIndex(settings_.LslScope).value_or(lsl::Scope::Machine);
    config.name =
        settings_.LslName.empty() ? ProgramSettings::kDefaultStreamName : settings_.LslName;
    config.description.amplifier = kTextAmplifierName;
    config.description.reference = kTextStreamReference;
    config.description.speedMode = parts_->engine.StateSnapshot().speedMode.mode;
    // The range the file gives every data channel, so that the stream holds
    // the file's microvolts exactly.
    const DisplayScale scale = DisplayScaleFor(BdfHeader::DataChannelRange());
    {
        // The channel list is read under the data lock, so the cycle cannot rebuild it midway.
        std::lock_guard data(parts_->engine.DataLock());
        const ChannelList& channels = parts_->engine.Channels();
        for (int i = 0; i < channels.Count(); ++i) {
            const AcqChannel& channel = channels[i];
            // Channels with a negative id are skipped. The stream rate is the first positive rate
            // among the listed channels.
            if (channel.id < 0) continue;
            if (config.rate <= 0) config.rate = channel.rate;
            config.description.channels.push_back({channel.LabelText(), channel.id});
            config.scales.push_back(scale);
        }
    }
    // The run clock starts even when no outlet is wanted, because markers and timed annotations
    // depend on it.
    parts_->runClock.Start(config.rate);
    if (settings_.LslOutlet != 0) {
        std::string error;
        auto streams = LiveStreams::Open(config, error);
        if (streams) {
            parts_->liveNotice = streams->Warning();
            parts_->live =
                std::make_unique<LivePublisher>(std::move(streams), parts_->engine.DataLock());
        } else {
            // The error is kept for Streams as well as shown as a warning, and the run goes on
            // without streams.
            parts_->liveError = std::string(kTextStreamNotOpened) + error;
            if (parts_->enginePrompt != nullptr) {
                parts_->enginePrompt->Show(parts_->liveError, kCaptionStreams, PromptIcon::Warning);
            }
        }
    }
    // Null when no outlet is wanted or opening failed, so the relay then posts to no publisher.
    parts_->relay.SetLive(parts_->live.get());
}

void AcquisitionSession::EndRun() {
    // The relay lets go first, so no batch reaches the publisher while it drains and is destroyed.
    parts_->relay.SetLive(nullptr);
    if (parts_->live) {
        // What the run's streams did, kept for a look after it.
        parts_->live->WaitUntilIdle();
        parts_->lastRun = {parts_->live->Streams().SignalInfo().name, parts_->live->Published(),
                           parts_->live->Streams().Dropped()};
    }
    parts_->live.reset();
    parts_->runClock.End();
}

AcquisitionSession::LiveStreamState AcquisitionSession::Streams() const {
    LiveStreamState state;
    state.error = parts_->liveError;
    state.notice = parts_->liveNotice;
    state.markerQuery = parts_->markerQuery;
    state.markerError = parts_->markerError;
    if (const MarkerFollower* follower = parts_->follower.get()) {
        const MarkerFollower::State markers = follower->Snapshot();
        state.markersConnected = markers.connected;
        state.markerStream = markers.stream;
        state.markersReceived = markers.received;
        // Those taken for the file but still waiting when it closed are not in it.
        const int64_t dropped = parts_->file.DroppedAnnotations(AnnotationSource::MarkerStream) -
                                parts_->markersDroppedBefore;
        // Written markers minus those dropped since the query was applied, never below 0: 10
        // written and 3 dropped give 7.
        state.markersWritten = std::max<int64_t>(markers.written - dropped, 0);
    }
    const LivePublisher* live = parts_->live.get();
    // Between runs the last run's name and counts are shown, and publishing stays false.
    if (live == nullptr) {
        state.name = parts_->lastRun.name;
        state.published = parts_->lastRun.published;
        state.dropped = parts_->lastRun.dropped;
        return state;
    }
    state.publishing = true;
    state.name = live->Streams().SignalInfo().name;
    state.subscribers = live->Streams().Subscribers();
    state.dropped = live->Streams().Dropped();
    state.published = live->Published();
    return state;
}

void AcquisitionSession::ApplyStreamSettings() {
    const std::string& query = settings_.LslMarkers;
    // Files set up from now on keep room for the markers.
    parts_->markerInput.store(!query.empty());
    // Room for annotations is kept when either marker streams or scripts may bring them.
    parts_->file.SetAnnotationInput(!query.empty() || parts_->scriptInput.load());
    const lsl::Scope scope = lsl::ScopeFromIndex(settings_.LslScope).value_or(lsl::Scope::Machine);
    // An unchanged query and scope keep the running follower. Any change replaces it, and the
    // marker error is cleared.
    if (parts_->follower && query == parts_->markerQuery && scope == parts_->markerScope) return;
    parts_->follower.reset();
    parts_->markerQuery = query;
    parts_->markerScope = scope;
    parts_->markerError.clear();
    // The baseline for marker drops, so only drops after this point count against the new
    // follower.
    parts_->markersDroppedBefore = parts_->file.DroppedAnnotations(AnnotationSource::MarkerStream);
    // An empty query leaves no follower and no error.
    if (query.empty()) return;
    std::string error;
    lsl::InletOptions options;
    // Streams that LiveStreams::IsTriggerStream accepts are not followed.
    options.ignore = &LiveStreams::IsTriggerStream;
    options.scope = scope;
    // The follower calls back into the session from its own thread, which is why the destructor
    // resets it first.
    parts_->follower = MarkerFollower::Open(
        query, options, parts_->runClock,
        [this](std::optional<int64_t> sample, const std::string& text) {
            return PlaceMarker(sample, text);
        },
        error);
    if (parts_->follower) return;
    parts_->markerError = std::string(kTextMarkerQueryRefused) + error;
    if (parts_->enginePrompt != nullptr) {
        parts_->enginePrompt->Show(parts_->markerError, kCaptionStreams, PromptIcon::Warning);
    }
}

bool AcquisitionSession::PlaceMarker(std::optional<int64_t> sample, const std::string& text) {
    // A marker with no place in the run is not placed and reports false.
    if (!sample) return false;
    return Place(*sample, text, AnnotationSource::MarkerStream);
}

void AcquisitionSession::WaitUntilPublished() {
    if (parts_->live) parts_->live->WaitUntilIdle();
}

void AcquisitionSession::Test() {
    parts_->control.Test();
}

void AcquisitionSession::Pause() {
    parts_->control.Pause();
}

void AcquisitionSession::ToggleWriteDisabled() {
    parts_->control.ToggleWriteDisabled();
}

void AcquisitionSession::ManualWrite() {
    parts_->control.ManualWrite();
}

void AcquisitionSession::SetChannelCounts(int pins, int extras) {
    parts_->engine.SetChannelCounts(pins, extras);
}

void AcquisitionSession::RebuildChannelList(ListChange change) {
    parts_->engine.RebuildList(change);
}

HardwarePanelModel& AcquisitionSession::Hardware() {
    return parts_->hardware;
}

void AcquisitionSession::AdoptEngineMode() {
    parts_->hardware.SetMode(Engine().speedMode.mode);
    parts_->hardware.PublishRates();
}

AcquisitionSession::NewFileResult AcquisitionSession::NewFile(NewFileDialogs& dialogs,
                                                              UserPrompt& prompt,
                                                              const LocalTime& now) {
    BdfFile& file = parts_->file;
    // Refused while any file, written or reviewed, is open.
    if (file.State() != BdfFileState::None) return NewFileResult::NotOpened;
    if (!FileLifecycle::NewFile(file, settings_, dialogs, prompt, now)) {
        return NewFileResult::NotOpened;
    }
    {
        // Set up under the data lock against the engine's current channel list, acquisition
        // settings and mode bits.
        std::lock_guard lock(parts_->engine.DataLock());
        file.SetUpRecording(parts_->engine.Channels(), settings_.AcqAndTrig,
                            parts_->engine.StateSnapshot().modeBits);
    }
    // Not being set up after the call means no buffer was obtained.
    if (file.IsSetUp()) return NewFileResult::Opened;
    // Go tries again and stops with the same words if it fails too.
    prompt.Show(kTextNoMemoryForBuffer);
    return NewFileResult::NoBuffer;
}

bool AcquisitionSession::CreateFile(const std::string& path, const BdfMainHeader& description,
                                    bool replace) {
    return parts_->file.CreateFile(path, description,
                                   replace ? ExistingFile::Replace : ExistingFile::Refuse);
}

FileIdentity AcquisitionSession::CreatedFile() const {
    return parts_->file.CreatedFile();
}

void AcquisitionSession::WaitUntilWritten(std::chrono::milliseconds period,
                                          const std::function<void(int64_t)>& progress) {
    parts_->file.WaitUntilWritten(period, progress);
}

bool AcquisitionSession::OpenForReview(const std::string& path, UserPrompt& prompt) {
    // Refused while a file is open or the engine runs.
    if (parts_->file.State() != BdfFileState::None || parts_->engine.StateSnapshot().running)
        return false;
    return ReviewOpener::Open(parts_->file, path, prompt).Ok();
}

bool AcquisitionSession::CloseFile() {
    BdfFile& file = parts_->file;
    if (file.State() == BdfFileState::None) return true;
    file.Close();
    // Reports whether Close actually left no file.
    return file.State() == BdfFileState::None;
}

bool AcquisitionSession::ConfirmCloseAtExit(UserPrompt& prompt) {
    return FileLifecycle::ConfirmCloseAtExit(parts_->file, prompt);
}

MatlabExportResult AcquisitionSession::ExportToMatlab(
    const std::string& path, const std::function<bool(int64_t, int64_t)>& progress) {
    // Records completed before the export count in it: a file still being
    // written gets them on disk first.
    parts_->file.WaitUntilWritten();
    return MatlabExport::Export(parts_->file, path, progress);
}

// ---- what it looks like -----------------------------------------------------

EngineSnapshot AcquisitionSession::Engine() const {
    const AcquisitionEngine& engine = parts_->engine;
    const AcquisitionControl& control = parts_->control;
    const AcquisitionEngine::Status state = engine.StateSnapshot();
    EngineSnapshot s;
    // Without a host nothing keeps the mode shown: the engine's own is read.
    const int mode = parts_->shown.HasHost() ? parts_->shown.ModeNumber() : state.speedMode.mode;
    s.speedMode = ModeFromNumber(mode);
    s.modeBits = state.modeBits;
    s.flags = parts_->shown.Flags();
    s.running = state.running;
    s.dataSeen = state.dataSeen;
    s.pinCount = state.pinCount;
    s.extraCount = state.extraCount;
    s.activeChannels = state.activeChannels;
    const OutputLayout* layout = parts_->engine.Layout();
    s.dataRate = layout != nullptr ? layout->DataOutputRate() : 0;
    s.statusRate = layout != nullptr ? layout->StatusOutputRate() : 0;
    s.writeDisabled = control.WriteDisabled();
    // Only AcqMode 1 counts as triggered.
    s.triggeredMode = control.Settings().AcqMode == 1;
    const GateState& gate = control.Gate();
    s.paused = gate.Paused();
    s.pauseRequested = gate.PauseRequested();
    s.resumeRequested = gate.ResumeRequested();
    s.freeGateOpen = gate.FreeGateOpen();
    s.gateOpenRequested = gate.GateOpenRequested();
    s.ignoreViewActivation = control.IgnoreViewActivation();
    return s;
}

FileSnapshot AcquisitionSession::File() const {
    const BdfFile& file = parts_->file;
    FileSnapshot s;
    {
        // Every file field is read under one lock, so they agree with each other.
        std::lock_guard lock(parts_->file.Lock());
        const BdfFileState state = file.State();
        s.open = state != BdfFileState::None;
        s.writing = state == BdfFileState::Writing;
        s.reading = state == BdfFileState::Reading;
        s.setUp = file.IsSetUp();
        s.path = file.Path();
        s.title = file.Title();
        s.records = file.RecordCount();
        s.recordsFound = file.RecordsFound();
        if (s.open) {
            s.bdfPlus = file.BdfPlus();
            // Layout fields are filled only while a file is open; otherwise they keep their
            // defaults. The annotation count is scaled by 3 bytes.
            s.annotationBytes = file.AnnotationCount() * 3;
            s.recordSeconds = file.RecordSeconds();
        }
    }
    // The queue length and the settings' state bits are read outside the file lock.
    s.queued = file.QueuedRecords();
    s.stateBits = settings_.RecordingFileState;
    return s;
}

RecordingProgress AcquisitionSession::Progress(const FreeSpaceSource* freeSpace) {
    return RecordingProgress::Of(parts_->file, parts_->control, freeSpace);
}

std::string AcquisitionSession::ReviewSummary() const {
    const BdfFile& file = parts_->file;
    // Empty unless a reviewed file with its review data is open.
    if (file.State() != BdfFileState::Reading || file.Review() == nullptr) return {};
    return FileSummary::Text(*file.Review());
}

bool AcquisitionSession::ReadAnnotation(int64_t record, AnnotationFields& fields,
                                        std::vector<ExtraAnnotation>* extras) {
    return parts_->file.ReadAnnotation(record, fields, extras);
}

bool AcquisitionSession::Annotate(int64_t runSample, std::string text) {
    return Place(runSample, std::move(text), AnnotationSource::Command);
}

bool AcquisitionSession::Place(int64_t runSample, std::string text, AnnotationSource source) {
    // Live views get the marker whether or not the file takes it, and the result comes from the
    // file alone.
    parts_->engine.PostToLiveViews(msg::Marker{runSample, text});
    return parts_->file.Annotate(runSample, std::move(text), source);
}

double AcquisitionSession::ClockNow() const {
    return parts_->relay.Now();
}

AcquisitionSession::TimedAnnotation AcquisitionSession::AnnotateAt(
    double time, std::string text, std::chrono::milliseconds bound) {
    TimedAnnotation result;
    // Waits up to `bound` for the run clock to place the time. Only a placement inside the run is
    // written; otherwise written stays false.
    result.at = parts_->runClock.LocateWaiting(time, bound);
    if (result.at.kind == RunClock::Place::Kind::At) {
        result.written = Place(result.at.sample, std::move(text), AnnotationSource::Command);
    }
    return result;
}

int64_t AcquisitionSession::RunSamples() const {
    return parts_->file.RunSamples();
}

void AcquisitionSession::SetAnnotationInput(bool on) {
    parts_->scriptInput.store(on);
    // Annotation room stays on while either scripts or a marker query want it.
    parts_->file.SetAnnotationInput(on || parts_->markerInput.load());
}

AcquisitionSession::FileChannelSet AcquisitionSession::FileChannels() const {
    const BdfFile& file = parts_->file;
    // Any nonzero EXG flag is passed on as 1.
    return FileChannelSet{&file.Labels(), file.ChannelMap().data(), file.ElectrodePositions(),
                          file.ExgFlag() != 0 ? 1 : 0};
}

int64_t AcquisitionSession::Frames() {
    std::lock_guard cycle(parts_->engine.CycleLock());
    const AcquisitionState& state = parts_->engine.State();
    // A frame size of zero or less gives 0. Otherwise whole frames are counted: 10000 consumed
    // words at 20 words per frame give 500.
    if (state.frameWords <= 0) return 0;
    return static_cast<int64_t>(state.consumedWords / static_cast<uint64_t>(state.frameWords));
}

std::string AcquisitionSession::LastError() const {
    return parts_->engine.LastError();
}

bool AcquisitionSession::FileLost() {
    std::lock_guard lock(parts_->file.Lock());
    // Lost means the file object no longer reports the file open, read under the file's lock.
    return !parts_->file.IsOpen();
}

int64_t AcquisitionSession::Records() {
    std::lock_guard lock(parts_->file.Lock());
    return parts_->file.RecordCount();
}

int64_t AcquisitionSession::QueuedRecords() const {
    return parts_->file.QueuedRecords();
}

int64_t AcquisitionSession::DeliveredValues() const {
    return parts_->relay.Delivered();
}

// ---- what the views share -------------------------------------------------

std::array<uint8_t, kChannelPositions>& AcquisitionSession::ChannelStateMap() {
    return parts_->engine.ChannelStateMap();
}

const std::array<uint8_t, kChannelPositions>& AcquisitionSession::ShownStates() const {
    return parts_->engine.ShownStates();
}

const std::array<uint8_t, kChannelPositions>& AcquisitionSession::UpdateShownStates() {
    return parts_->engine.UpdateShownStates();
}

std::vector<ViewSubscriber*>& AcquisitionSession::Views() {
    return parts_->engine.Views();
}

CriticalSection& AcquisitionSession::ViewListLock() {
    return parts_->engine.ViewListLock();
}

CriticalSection& AcquisitionSession::DataLock() {
    return parts_->engine.DataLock();
}

const RecordSource* AcquisitionSession::ViewedFile() const {
    return &parts_->file;
}

// Tests reach the parts through SessionInternals (tests/support).
class SessionInternals {
  public:
    static AcquisitionEngine& Engine(AcquisitionSession& session);
    static AcquisitionControl& Control(AcquisitionSession& session);
    static BdfFile& File(AcquisitionSession& session);
};

// Gives tests the engine, control and file inside the session's parts.
AcquisitionEngine& SessionInternals::Engine(AcquisitionSession& session) {
    return session.parts_->engine;
}

AcquisitionControl& SessionInternals::Control(AcquisitionSession& session) {
    return session.parts_->control;
}

BdfFile& SessionInternals::File(AcquisitionSession& session) {
    return session.parts_->file;
}

}  // namespace ondrix
