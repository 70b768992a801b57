#include "rec/HeadlessRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bdf/BdfMainHeader.h"
#include "control/ControlCommands.h"
#include "control/ControlEvents.h"
#include "control/ControlMailbox.h"
#include "control/ControlPrompt.h"
#include "control/ControlServer.h"
#include "engine/HeadlessEngineHost.h"
#include "platform/ConsolePrompt.h"
#include "platform/DecimalText.h"
#include "platform/FileTime.h"
#include "platform/InstanceLock.h"
#include "platform/ScreenSaverGuard.h"
#include "platform/StatvfsFreeSpace.h"
#include "rec/RecorderOptions.h"
#include "rec/RecorderSetup.h"
#include "recording/FileIdentity.h"
#include "recording/LowSpaceWarning.h"
#include "recording/PatientDetails.h"
#include "recording/RecordingDescription.h"
#include "recording/RecordingProgress.h"
#include "recording/RecordingTexts.h"
#include "session/AcquisitionSession.h"
#include "session/Amplifier.h"
#include "session/HardwarePanelModel.h"

namespace ondrix {

namespace {

// What the live streams did, once the file is closed: markers still waiting
// for a record then are not counted as written.
void ReportStreams(std::FILE* out, const AcquisitionSession::LiveStreamState& streams) {
    if (!streams.name.empty()) {
        std::fprintf(out, "live stream %s: %lld samples published, %llu lost by subscribers\n",
                     streams.name.c_str(), static_cast<long long>(streams.published),
                     static_cast<unsigned long long>(streams.dropped));
    }
    if (!streams.markerQuery.empty()) {
        std::fprintf(out, "markers from %s: %lld received, %lld written to the file%s%s\n",
                     streams.markerQuery.c_str(), static_cast<long long>(streams.markersReceived),
                     static_cast<long long>(streams.markersWritten),
                     streams.markerStream.empty() ? "" : ", last stream ",
                     streams.markerStream.c_str());
    }
    std::fflush(out);
}

using Clock = std::chrono::steady_clock;

// Monitoring cycles before Go: the amplifier counts as connected after this
// many good cycles in a row, and as disconnected when they do not come.
constexpr int kSettledCycles = 3;
constexpr int kMaxSettleCycles = 12;
constexpr auto kLoopPause = std::chrono::milliseconds(20);
constexpr auto kProgressPeriod = std::chrono::seconds(1);

// The recording file's messages, remembered: a file that can no longer be
// written is dropped and says so only here. Silent until Speak(): a file
// that cannot be created is refused with the system's reason instead.
class FilePrompt : public ConsolePrompt {
  public:
    using ConsolePrompt::ConsolePrompt;
    void Speak() { speaking_ = true; }
    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override {
        if (!speaking_) return;
        {
            std::lock_guard lock(mutex_);
            last_ = text;
        }
        ConsolePrompt::Show(text, caption, icon);
    }
    std::string Last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

  private:
    std::atomic<bool> speaking_{false};
    mutable std::mutex mutex_;
    std::string last_;
};

// The ports of one run and the acquisition session they serve. The ports
// are declared first, so that they outlive the session; the session closes
// the driver before its ring goes.
struct Session {
    Session(RecorderSetup& setup, std::FILE* err)
        : enginePrompt(ConsolePrompt::Policy::Decline, err),
          filePrompt(ConsolePrompt::Policy::Decline, err),
          engineControl(enginePrompt, events),
          fileControl(filePrompt, events),
          session(setup.settings, driver, Ports()) {
        // The hardware panel's choices, for the rates and labels of the channels.
        session.Hardware().Settings() = setup.panel;
        session.Hardware().SetLabels(setup.labels.get());
        session.StartRecordingThread();
    }
    ~Session() { session.Finish(); }

    AcquisitionSession::Ports Ports() {
        AcquisitionSession::Ports ports;
        ports.host = &host;
        // The control server's listeners hear every message; a question
        // during one of its commands is answered by the request.
        ports.enginePrompt = &engineControl;
        ports.filePrompt = &fileControl;
        ports.screenSaver = &screen;
        return ports;
    }

    // The file, open since before Go, is gone: it could not be written or
    // reopened, and acquisition would go on without it.
    bool FileLost() { return session.FileLost(); }

    HeadlessEngineHost host;
    ConsolePrompt enginePrompt;
    FilePrompt filePrompt;
    ControlEvents events;
    ControlPrompt engineControl;
    ControlPrompt fileControl;
    NullScreenSaverGuard screen;
    AmplifierDriver driver;
    AcquisitionSession session;
};

// Monitoring cycles until the amplifier reports a valid mode in a few good
// cycles in a row.
bool Settle(Session& s) {
    if (!s.session.Settle(kSettledCycles, kMaxSettleCycles)) return false;
    // The cycle shows only changes of mode; the first one may be the start value.
    s.host.SetModeNumber(s.session.Engine().speedMode.mode);
    s.session.AdoptEngineMode();
    return true;
}

BdfMainHeader DescriptionHeader(const RecorderOptions& o) {
    const std::string patient =
        o.patient && !RecordingDescription::IsBlank(*o.patient) ? *o.patient : std::string("X");
    const RecordingDescription description = RecordingDescription::Make(
        FileTimeToLocalTime(LocalFileTimeNow()), patient, PatientDetails{},
        o.investigation.value_or(""), o.investigator.value_or(""), o.equipment.value_or(""));
    BdfMainHeader image;
    image.Reset();
    description.ApplyTo(image);
    return image;
}

// A file left with nothing worth keeping goes, but only while its name
// still leads to the file this run made.
void RemoveIfOurs(const std::string& path, const FileIdentity& created) {
    if (FileIdentity::OfName(path).Same(created)) (void)::unlink(path.c_str());
}

int CountOn(const ChannelStateMap& map) {
    return static_cast<int>(
        std::count_if(map.begin(), map.end(), [](uint8_t cell) { return cell != kChannelOff; }));
}

// A run driven by scripts through the control server: a file and Go only
// when --out asks for them at start, then whatever the requests say, until
// POST /api/quit, a signal or --seconds of signal. The session is this
// thread's: the mailbox is drained here.
int RunUnderControl(Session& s, const RecorderOptions& options, RecorderSetup& setup,
                    std::FILE* out, std::FILE* err, HeadlessRecorder::Summary& summary,
                    const std::atomic<bool>& stopRequested) {
    std::string error;
    std::optional<ControlConfig> config = ControlConfig::Parse(*options.control, error);
    if (!config) {
        std::fprintf(err, "ondrix-rec: %s\n", error.c_str());
        return HeadlessRecorder::kRefused;
    }
    const std::string token = config->NeedsToken() ? ControlConfig::NewToken() : std::string();
    if (!token.empty()) config->tokenHash = ControlConfig::HashOf(token);

    const StatvfsFreeSpace freeSpace;
    std::atomic<bool> quit{false};
    ControlCommands::Ports ports;
    ports.prompt = &s.engineControl;
    ports.freeSpace = &freeSpace;
    ports.quit = [&quit] { quit.store(true); };
    ControlCommands commands(s.session, setup.settings, s.events, ports);
    ControlMailbox mailbox;
    s.filePrompt.Speak();
    s.session.ApplyStreamSettings();
    s.session.SetAnnotationInput(true);
    commands.Refresh();

    // Listening first: a port taken refuses the run before a file is made.
    // Requests wait in the mailbox until the loop below.
    ControlServer server(mailbox, commands, s.events, *config, [err](const std::string& line) {
        std::fprintf(err, "ondrix-rec: %s\n", line.c_str());
        std::fflush(err);
    });
    if (!server.Start(error)) {
        std::fprintf(err, "ondrix-rec: %s\n", error.c_str());
        return HeadlessRecorder::kRefused;
    }
    std::fprintf(out, "control server at http://%s:%d/api/\n", config->address.c_str(),
                 server.Port());
    if (config->NeedsToken()) std::fprintf(out, "control token %s\n", token.c_str());
    std::fflush(out);

    std::optional<FileIdentity> created;
    if (!options.out.empty()) {
        if (!s.session.CreateFile(options.out, DescriptionHeader(options))) {
            const std::string why =
                errno == EEXIST ? options.out + " exists; it is not replaced"
                                : "cannot create " + options.out + ": " + std::strerror(errno);
            std::fprintf(err, "ondrix-rec: %s\n", why.c_str());
            return HeadlessRecorder::kRefused;
        }
        created = s.session.CreatedFile();
        if (s.session.Go() != AcquisitionSession::GoResult::Started) {
            summary.error = s.session.LastError();
            s.session.CloseFile();
            RemoveIfOurs(options.out, *created);
            std::fprintf(err, "ondrix-rec: acquisition did not start; %s is not kept\n",
                         options.out.c_str());
            return HeadlessRecorder::kFailed;
        }
        if (options.manualWrite) s.session.ManualWrite();
    }
    commands.Refresh();

    const int dataRate = s.session.Hardware().DataRate();
    const int64_t target =
        options.seconds > 0 ? static_cast<int64_t>(std::llround(options.seconds * dataRate)) : -1;
    Clock::time_point nextRefresh = Clock::now();
    while (!stopRequested && !quit.load()) {
        if (target >= 0 && s.session.DeliveredValues() >= target) break;
        mailbox.Drain();
        if (Clock::now() >= nextRefresh) {
            commands.Refresh();
            nextRefresh = Clock::now() + 10 * kLoopPause;
        }
        std::this_thread::sleep_for(kLoopPause);
    }
    // Requests still coming are refused from here on.
    server.Stop();
    if (s.session.Engine().running) s.session.Stop();
    s.session.WaitUntilWritten(kProgressPeriod, [&](int64_t queued) {
        std::fprintf(out, "writing %lld records still queued\n", static_cast<long long>(queued));
        std::fflush(out);
    });
    summary.frames = s.session.Frames();
    summary.dataSamples = s.session.DeliveredValues();
    const FileSnapshot file = s.session.File();
    const AcquisitionSession::Finished finished = s.session.Finish();
    summary.records = finished.records;
    if (file.writing) {
        std::fprintf(out, "closed %s with %lld records\n", file.path.c_str(),
                     static_cast<long long>(finished.records));
    }
    ReportStreams(out, s.session.Streams());
    if (file.writing && (finished.fileLost || !finished.closed)) {
        summary.error = finished.fileLost ? s.filePrompt.Last() : RecordingTexts::kErrorClosingFile;
        std::fprintf(out, "ended by a file error: %s\n", summary.error.c_str());
        return HeadlessRecorder::kFailed;
    }
    std::fflush(out);
    return HeadlessRecorder::kDone;
}

}  // namespace

HeadlessRecorder::HeadlessRecorder(const RecorderOptions& options, RecorderSetup& setup,
                                   std::FILE* out, std::FILE* err)
    : options_(options), setup_(setup), out_(out), err_(err) {}

int HeadlessRecorder::Refuse(const std::string& reason) {
    std::fprintf(err_, "ondrix-rec: %s\n", reason.c_str());
    std::fflush(err_);
    return kRefused;
}

int HeadlessRecorder::Run(const std::atomic<bool>& stopRequested) {
    summary_ = Summary{};
    // Like the program, only the first instance may drive the amplifier.
    InstanceLock instance;
    const bool firstInstance = instance.Acquire();

    Session s(setup_, err_);
    const std::string bindError = s.driver.Bind(setup_.libraryPath, firstInstance);
    if (!bindError.empty()) {
        return Refuse("cannot use the driver " + setup_.libraryPath + ": " + bindError);
    }
    if (!Settle(s)) {
        const std::string why = s.session.LastError();
        return Refuse("the amplifier is disconnected" + (why.empty() ? "" : " (" + why + ")"));
    }

    // The hardware panel's counts: what the mode delivers, within what is installed.
    const SpeedMode mode = s.session.Engine().speedMode;
    const int extraLimit = setup_.panel.ExtraLimit();
    const int pins = setup_.panel.UsedPins(mode.pinChannels);
    const int extras = setup_.panel.UsedExtras(mode.extraChannels);
    s.session.ChannelStateMap() = setup_.channelMap;
    s.session.SetChannelCounts(pins, extras);
    const int active = s.session.Engine().activeChannels;
    if (active == 0) {
        return Refuse("no channel is switched on among the " + std::to_string(pins + extras) +
                      " channels in use (see --channels, --modules, --touchproofs)");
    }
    const int chosen = CountOn(setup_.channelMap);
    if (active < chosen) {
        std::fprintf(err_,
                     "ondrix-rec: %d of the %d channels switched on are recorded; mode %d with "
                     "%d modules%s uses %d pin and %d extra channels\n",
                     active, chosen, mode.mode, setup_.panel.modules,
                     extraLimit > 0 ? " and touchproofs" : "", pins, extras);
    }

    if (options_.control) {
        return RunUnderControl(s, options_, setup_, out_, err_, summary_, stopRequested);
    }
    if (stopRequested) {
        std::fprintf(out_, "stopped before recording started\n");
        return kDone;
    }
    // The program asks before replacing a file; without anyone to ask, an
    // earlier recording (or anything else by that name) is never replaced.
    if (!s.session.CreateFile(options_.out, DescriptionHeader(options_))) {
        if (errno == EEXIST) return Refuse(options_.out + " exists; it is not replaced");
        return Refuse("cannot create " + options_.out + ": " + std::strerror(errno));
    }
    const FileIdentity created = s.session.CreatedFile();
    s.filePrompt.Speak();

    s.session.ApplyStreamSettings();
    const AcquisitionSession::GoResult go = s.session.Go();
    if (go != AcquisitionSession::GoResult::Started) {
        // The engine has said why (no memory, no valid mode). The file holds
        // no record and is not left behind as if something was recorded.
        summary_.error = s.session.LastError();
        s.session.CloseFile();
        RemoveIfOurs(options_.out, created);
        std::fprintf(err_, "ondrix-rec: acquisition did not start; %s is not kept\n",
                     options_.out.c_str());
        return kFailed;
    }
    // A stream that would not open is said and leaves the recording as it is.
    const int shownBefore = s.enginePrompt.Count();
    if (options_.manualWrite) s.session.ManualWrite();

    const int dataRate = s.session.Hardware().DataRate();
    const auto target = static_cast<int64_t>(std::llround(options_.seconds * dataRate));
    const Clock::time_point started = Clock::now();
    Clock::time_point nextProgress = started + kProgressPeriod;
    const StatvfsFreeSpace freeSpace;
    LowSpaceWarning lowSpace;
    auto progress = [&] {
        const Clock::time_point now = Clock::now();
        if (now < nextProgress) return;
        nextProgress += kProgressPeriod;
        const int flags = s.host.Flags();
        const double elapsed = std::chrono::duration<double>(now - started).count();
        const RecordingProgress file = s.session.Progress(&freeSpace);
        std::fprintf(out_, "%s s  frames %lld  records %lld  mode %d  BAT %s  CMS %s  %s\n",
                     DecimalText::Fixed(elapsed, 1, 8).c_str(),
                     static_cast<long long>(s.session.Frames()),
                     static_cast<long long>(s.session.Records()), s.host.ModeNumber(),
                     (flags & kFlagBattery) != 0 ? "low" : "ok",
                     (flags & kFlagCms) != 0 ? "out" : "ok", file.ProgressFields().c_str());
        std::fflush(out_);
        if (lowSpace.Due(file)) {
            std::fprintf(err_, "ondrix-rec: warning: %s\n", file.LowSpaceText().c_str());
            std::fflush(err_);
        }
    };

    const AcquisitionSession::LiveStreamState streams = s.session.Streams();
    if (!streams.notice.empty()) std::fprintf(err_, "ondrix-rec: %s\n", streams.notice.c_str());
    if (streams.publishing) {
        std::fprintf(out_, "publishing the live streams %s and %s-Triggers\n", streams.name.c_str(),
                     streams.name.c_str());
    }
    bool failed = false;
    while (true) {
        if (!s.session.Engine().running) {
            failed = true;  // only a failing cycle stops a run we did not stop
            break;
        }
        if (stopRequested || s.session.DeliveredValues() >= target || s.FileLost()) break;
        std::this_thread::sleep_for(kLoopPause);
        progress();
    }
    if (!failed) {
        // As Go does while running: the record in progress completes first.
        s.session.Stop([&](std::chrono::milliseconds delay) {
            const Clock::time_point until = Clock::now() + delay;
            while (Clock::now() < until) {
                std::this_thread::sleep_for(kLoopPause);
                progress();
            }
        });
        failed = s.enginePrompt.Count() != shownBefore;
    }
    // Records the disk has not taken yet are written before the file closes.
    s.session.WaitUntilWritten(kProgressPeriod, [&](int64_t queued) {
        std::fprintf(out_, "writing %lld records still queued\n", static_cast<long long>(queued));
        std::fflush(out_);
    });

    summary_.frames = s.session.Frames();
    summary_.dataSamples = s.session.DeliveredValues();
    const AcquisitionSession::Finished finished = s.session.Finish();
    summary_.records = finished.records;
    // After the close: markers that came after the last record are not in the file.
    ReportStreams(out_, s.session.Streams());
    const double seconds = dataRate > 0 ? static_cast<double>(summary_.dataSamples) / dataRate : 0;
    if (failed) {
        summary_.error = s.session.LastError();
        std::fprintf(out_, "ended by a cycle error: %s\n", summary_.error.c_str());
    }
    if (finished.fileLost) {
        const std::string text = s.filePrompt.Last();
        if (!failed) summary_.error = text;
        std::fprintf(out_, "ended by a file error: %s\n", text.c_str());
        failed = true;
    }
    if (!finished.closed) {
        if (!failed) summary_.error = RecordingTexts::kErrorClosingFile;
        std::fprintf(out_, "ended by a file error: %s\n", RecordingTexts::kErrorClosingFile);
        failed = true;
    }
    if (summary_.records == 0) {
        // A header without a single record is no recording: say why nothing
        // was written and leave no file that looks like one.
        RemoveIfOurs(options_.out, created);
        if (!failed) summary_.error = "no record was written";
        const char* why = failed ? "the run ended before the first record"
                          : setup_.settings.AcqAndTrig.AcqMode == 1
                              ? "no START trigger came (see --trigger-rising, --trigger-falling)"
                              : "recording starts with --manual-write or when a --gate condition "
                                "is met";
        std::fprintf(err_,
                     "ondrix-rec: no record was written in %s s of signal, so %s is not kept: "
                     "%s\n",
                     DecimalText::Fixed(seconds, 3).c_str(), options_.out.c_str(), why);
        std::fflush(err_);
        return kFailed;
    }
    std::fprintf(out_, "recorded %s s (%lld values per channel): %lld frames, %lld records in %s\n",
                 DecimalText::Fixed(seconds, 3).c_str(),
                 static_cast<long long>(summary_.dataSamples),
                 static_cast<long long>(summary_.frames), static_cast<long long>(summary_.records),
                 options_.out.c_str());
    std::fflush(out_);
    return failed ? kFailed : kDone;
}

}  // namespace ondrix
