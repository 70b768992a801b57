/*
 * Carries out control-server commands on the acquisition session and keeps the status and the
 * events that listeners see. Each command checks the session's state and refuses with an HTTP
 * status: 409 for a conflict, 400 for a bad request, 500 for a failure, 503 for a sample not yet
 * read. After a change it calls Refresh, which rebuilds the status JSON and publishes go, stop,
 * file and record events by comparing with what it last published. Annotate, on any thread, reads
 * only the atomic running flag that Refresh leaves. The status text and the last answer share one
 * mutex.
 */
#include "control/ControlCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "bdf/BdfMainHeader.h"
#include "control/ControlEvents.h"
#include "control/ControlPrompt.h"
#include "control/ControlStatus.h"
#include "control/ControlTexts.h"
#include "recording/DescriptionTexts.h"
#include "recording/FileLifecycle.h"
#include "recording/RecordingDescription.h"
#include "recording/RecordingTexts.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

namespace {

using nlohmann::json;
using GoResult = AcquisitionSession::GoResult;

std::string NoDirectoryQuestion(const std::string& folder) {
    // The first call only measures: snprintf returns the length without the terminator. The second
    // call writes size + 1 bytes, including the terminator, into the string's own storage.
    const int size = std::snprintf(nullptr, 0, RecordingTexts::kNoDirectory, folder.c_str());
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, RecordingTexts::kNoDirectory, folder.c_str());
    return text;
}

// The question asked, else the message shown, else `otherwise`.
ControlReply Refused(const ControlPrompt::Answering& answering, const std::string& otherwise) {
    // A question asked during the command comes first, then the message shown, and only then the
    // fallback; all answer 409.
    if (!answering.Question().empty()) return ControlReply::Error(409, answering.Question());
    const std::string message = answering.Message();
    return ControlReply::Error(409, message.empty() ? otherwise : message);
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

ControlCommands::ControlCommands(AcquisitionSession& session, ProgramSettings& settings,
                                 ControlEvents& events, Ports ports)
    : session_(session), settings_(settings), events_(events), ports_(std::move(ports)) {}

bool ControlCommands::Running() const {
    // Takes a fresh engine snapshot on each call.
    return session_.Engine().running;
}

ControlReply ControlCommands::Go(const OptionsRequest& request) {
    if (Running()) return ControlReply::Error(409, ControlTexts::kAlreadyRunning);
    // Where the toolbar's Go is not offered either.
    if (!session_.Engine().dataSeen) return ControlReply::Error(409, ControlTexts::kNoDataYet);
    if (session_.File().reading) return ControlReply::Error(409, ControlTexts::kReviewing);
    // Kept until the reply is built, so Refused can still read what the session asked or showed
    // during Go.
    ControlPrompt::Answering answering(*ports_.prompt, request.force);
    // A file set up by this Go keeps room for the scripts' annotations.
    session_.SetAnnotationInput(true);
    const GoResult result = session_.Go();
    if (result != GoResult::Started) {
        // The session's own error text if there is one, else the generic refusal.
        const std::string why = session_.LastError();
        return Refused(answering, why.empty() ? ControlTexts::kNotStarted : why);
    }
    Refresh();
    return ControlReply::Ok({{"running", true}});
}

ControlReply ControlCommands::Stop(const OptionsRequest& request) {
    if (!Running()) return ControlReply::Error(409, ControlTexts::kNotRunning);
    ControlPrompt::Answering answering(*ports_.prompt, request.force);
    // With no stopWait port set, the stop sleeps on this thread while it waits.
    const auto wait = ports_.stopWait ? ports_.stopWait : [](std::chrono::milliseconds delay) {
        std::this_thread::sleep_for(delay);
    };
    const GoResult result = session_.Stop(wait);
    // Refreshes even when the stop did not happen, so the status shows whatever did change.
    Refresh();
    if (result != GoResult::Stopped) return Refused(answering, ControlTexts::kStopLater);
    return ControlReply::Ok({{"running", false}});
}

ControlReply ControlCommands::Pause() {
    if (!Running()) return ControlReply::Error(409, ControlTexts::kNotRunning);
    session_.Pause();
    // The snapshot is taken after Pause. A requested pause not yet in effect still reports paused
    // as true.
    const EngineSnapshot engine = session_.Engine();
    Refresh();
    return ControlReply::Ok({{"paused", engine.paused || engine.pauseRequested}});
}

ControlReply ControlCommands::ManualWrite() {
    if (!Running()) return ControlReply::Error(409, ControlTexts::kNotRunning);
    session_.ManualWrite();
    Refresh();
    return ControlReply::Ok();
}

ControlReply ControlCommands::Write(const WriteRequest& request) {
    // writeDisabled equal to `enabled` means the state is the opposite of what was asked, so it
    // toggles. Asking for the state already set changes nothing: enabled true with writeDisabled
    // false is left alone.
    if (session_.Engine().writeDisabled == request.enabled) session_.ToggleWriteDisabled();
    Refresh();
    return ControlReply::Ok({{"enabled", !session_.Engine().writeDisabled}});
}

ControlReply ControlCommands::File(const FileRequest& request) {
    if (session_.File().open) {
        if (Running()) return ControlReply::Error(409, ControlTexts::kStopFirst);
        // File New asks before it closes the file that is open.
        if (!request.force) return ControlReply::Error(409, RecordingTexts::kCloseFile);
        // Waits with a zero bound and no callback before the close.
        session_.WaitUntilWritten(std::chrono::milliseconds(0), {});
        if (!session_.CloseFile()) return ControlReply::Error(500, ControlTexts::kNotClosed);
        // The window is told before the refresh publishes file-closed.
        if (ports_.fileClosed) ports_.fileClosed();
        Refresh();
    }
    // The description dialog's rule where the investigation names a folder.
    if (settings_.ExpSubFolder != 0 && RecordingDescription::IsBlank(request.investigation)) {
        return ControlReply::Error(400, DescriptionTexts::kInvestigationCodeMissing);
    }
    std::string folder;
    // The folder comes from the request first, else from the settings when FileFolder is set and
    // Folder is not empty, else the request is refused.
    if (request.folder) {
        folder = *request.folder;
    } else if (settings_.FileFolder != 0 && !settings_.Folder.empty()) {
        folder = FileLifecycle::ProposedFolder(settings_, request.investigation, request.patient);
    } else {
        return ControlReply::Error(400, ControlTexts::kNoFolder);
    }
    folder = WithoutTrailingSlashes(folder);
    std::error_code error;
    // The error_code overload does not throw; a missing path simply gives false.
    if (!std::filesystem::is_directory(folder, error)) {
        // Without force, the reply is the question text with one trailing slash added back.
        if (!request.force) return ControlReply::Error(409, NoDirectoryQuestion(folder + "/"));
        std::filesystem::create_directories(folder, error);
        if (error) {
            return ControlReply::Error(
                500, ControlTexts::kCannotCreate + folder + ": " + error.message());
        }
    }
    // The ports_.now port takes the place of the local clock when set.
    const LocalTime now = ports_.now ? ports_.now() : FileTimeToLocalTime(LocalFileTimeNow());
    const std::string name =
        request.name ? *request.name : FileLifecycle::ProposedName(request.patient, now);
    const std::string path = FileLifecycle::WithExtension(folder + "/" + name);

    const RecordingDescription description =
        RecordingDescription::Make(now, request.patient, request.details, request.investigation,
                                   request.investigator, request.equipment);
    BdfMainHeader image;
    image.Reset();
    description.ApplyTo(image);
    // Never replaces a file: the request cannot have seen it.
    if (!session_.CreateFile(path, image, false)) {
        // errno is saved at once, before building the reply can change it.
        const int why = errno;
        if (why == EEXIST) return ControlReply::Error(409, ControlTexts::kFileExists + path);
        return ControlReply::Error(500,
                                   ControlTexts::kCannotCreate + path + ": " + std::strerror(why));
    }
    if (ports_.fileOpened) ports_.fileOpened();
    Refresh();
    return ControlReply::Ok({{"file", {{"path", path}}}});
}

ControlReply ControlCommands::CloseFile(const OptionsRequest& request) {
    (void)request;
    if (!session_.File().open) return ControlReply::Error(409, ControlTexts::kNoFileOpen);
    if (Running()) return ControlReply::Error(409, ControlTexts::kStopFirst);
    session_.WaitUntilWritten(std::chrono::milliseconds(0), {});
    // The path is copied before closing, so the reply can name the file that was closed.
    const std::string path = session_.File().path;
    if (!session_.CloseFile()) return ControlReply::Error(500, ControlTexts::kNotClosed);
    if (ports_.fileClosed) ports_.fileClosed();
    Refresh();
    return ControlReply::Ok({{"file", {{"path", path}}}});
}

ControlReply ControlCommands::Quit() {
    // 404 when no quit port was given.
    if (!ports_.quit) return ControlReply::Error(404, ControlTexts::kNoQuit);
    ports_.quit();
    return ControlReply::Ok({{"quitting", true}});
}

double ControlCommands::ArrivalTime() const {
    return ports_.clock ? ports_.clock() : session_.ClockNow();
}

ControlReply ControlCommands::Annotate(const AnnotationRequest& request, double arrival) {
    // Reads the atomic flag, not the engine, because this runs on threads other than the
    // session's.
    if (!running_.load()) return ControlReply::Error(409, ControlTexts::kNotAnnotated);
    AcquisitionSession::TimedAnnotation placed =
        session_.AnnotateAt(arrival, request.text, kSampleWait);
    using Kind = RunClock::Place::Kind;
    // Go was answered before this request came, yet the run's first sample
    // may be taken a cycle later: the request belongs to the run's start.
    if (placed.at.kind == Kind::Before) {
        placed.at = {Kind::At, 0};
        placed.written = session_.Annotate(0, request.text);
    }
    // The sample was still not read after waiting up to kSampleWait.
    if (placed.at.kind == Kind::NotYet)
        return ControlReply::Error(503, ControlTexts::kSampleNotRead);
    if (placed.at.kind != Kind::At || !placed.written) {
        return ControlReply::Error(409, ControlTexts::kNotAnnotated);
    }
    const int64_t sample = placed.at.sample;
    // Listeners hear only of annotations that were written.
    events_.Publish("annotation", {{"sample", sample}, {"text", request.text}});
    return ControlReply::Ok({{"sample", sample}});
}

void ControlCommands::Refresh() {
    // The "file" entry is null when no file is open; path, records and seconds then fall back to
    // empty and 0.
    json status = ControlStatus::Of(session_, ports_.freeSpace);
    const bool running = status["acquisition"]["running"].get<bool>();
    const json& file = status["file"];
    const std::string path = file.is_null() ? std::string() : file["path"].get<std::string>();
    const int64_t records = file.is_null() ? 0 : file["records"].get<int64_t>();

    // "go" is published only when running turns on since the last refresh.
    if (running && !wasRunning_) events_.Publish("go", json::object());
    // When the path changes, the old file's close comes before the new one's open. The record
    // count restarts so every record of the new file is announced.
    if (path != openPath_) {
        if (!openPath_.empty()) events_.Publish("file-closed", {{"path", openPath_}});
        if (!path.empty()) events_.Publish("file-opened", {{"path", path}});
        records_ = 0;
    }
    // One event for each record, however many this refresh finds.
    const double seconds = file.is_null() ? 0.0 : file["seconds"].get<double>();
    // Runs only when records exceeds records_, so records is never 0 in the division. With seconds
    // 10 and records 5 after 3, it publishes record 3 at 6 s and record 4 at 8 s.
    for (int64_t record = records_; record < records; ++record) {
        events_.Publish("record", {{"record", record},
                                   {"seconds", seconds * static_cast<double>(record) /
                                                   static_cast<double>(records)}});
    }
    // "stop" comes after the last records, so listeners see them first.
    if (!running && wasRunning_) events_.Publish("stop", json::object());
    wasRunning_ = running;
    // Left for Annotate on other threads.
    running_.store(running);
    openPath_ = path;
    records_ = records;

    // The JSON is turned to text outside the lock; only the swap is locked.
    std::string text = JsonText(status);
    std::lock_guard lock(statusLock_);
    status_ = std::move(text);
}

std::string ControlCommands::StatusText() const {
    std::lock_guard lock(statusLock_);
    return status_;
}

void ControlCommands::NoteAnswered(Answered answered) {
    std::lock_guard lock(statusLock_);
    // Shares the status lock, so the window reads a whole answer.
    last_ = std::move(answered);
}

ControlCommands::Answered ControlCommands::LastAnswered() const {
    std::lock_guard lock(statusLock_);
    return last_;
}

}  // namespace ondrix
