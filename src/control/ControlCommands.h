#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "control/ControlReply.h"
#include "control/ControlRequest.h"
#include "platform/FileTime.h"
#include "session/AcquisitionSession.h"

namespace ondrix {

class ControlEvents;
class ControlPrompt;
class FreeSpaceSource;
class ProgramSettings;

// The control server's commands carried out on the session, as the
// operator's would be, and the status it serves.
//
// Threads: every command and Refresh() on the thread that owns the session
// (the control mailbox brings them there), holding none of its locks;
// ArrivalTime(), Annotate(), StatusText(), NoteAnswered() and LastAnswered()
// on any thread (Annotate never on the owning thread where it ticks the
// cycles: it waits for one).
class ControlCommands {
  public:
    struct Ports {
        // Answers the questions of the commands; its Show reaches the listeners.
        ControlPrompt* prompt = nullptr;
        // How a stop waits while a record is half written (empty: sleeps).
        std::function<void(std::chrono::milliseconds)> stopWait;
        const FreeSpaceSource* freeSpace = nullptr;
        // The local time a new file is described with (empty: now).
        std::function<LocalTime()> now;
        // POST /api/quit; empty where the program is not ended from here.
        std::function<void()> quit;
        // After a command opened or closed the file: the window shows it.
        std::function<void()> fileOpened;
        std::function<void()> fileClosed;
        // The clock a request's arrival is stamped with; empty: the
        // session's (ClockNow). Any thread.
        std::function<double()> clock;
    };

    // A command as answered: its endpoint, the status and the refusal's text.
    struct Answered {
        std::string endpoint;
        int status = 0;
        std::string error;
    };

    ControlCommands(AcquisitionSession& session, ProgramSettings& settings, ControlEvents& events,
                    Ports ports);

    ControlReply Go(const OptionsRequest& request);
    ControlReply Stop(const OptionsRequest& request);
    ControlReply Pause();
    ControlReply ManualWrite();
    ControlReply Write(const WriteRequest& request);
    ControlReply File(const FileRequest& request);
    ControlReply CloseFile(const OptionsRequest& request);
    ControlReply Quit();
    bool CanQuit() const { return static_cast<bool>(ports_.quit); }

    // Now on the clock the run's samples are placed on: when a request came.
    double ArrivalTime() const;
    // An annotation at the sample acquired at `arrival` (ArrivalTime()),
    // placed as markers from the network are: a sample no cycle has read
    // yet is waited for, at most kSampleWait.
    ControlReply Annotate(const AnnotationRequest& request, double arrival);
    static constexpr std::chrono::milliseconds kSampleWait{5000};

    // Takes the status anew and tells the listeners what changed: Go and
    // stop, a file opened or closed, each record written.
    void Refresh();
    // The status as last refreshed.
    std::string StatusText() const;

    // The server tells each command it answered; the window shows the last.
    void NoteAnswered(Answered answered);
    Answered LastAnswered() const;

  private:
    bool Running() const;

    AcquisitionSession& session_;
    ProgramSettings& settings_;
    ControlEvents& events_;
    Ports ports_;

    // The owner's: what the listeners were last told.
    bool wasRunning_ = false;
    std::string openPath_;
    int64_t records_ = 0;

    // Acquisition ran at the last refresh: annotations come from any thread.
    std::atomic<bool> running_{false};
    mutable std::mutex statusLock_;
    std::string status_;  // under statusLock_
    Answered last_;       // under statusLock_
};

}  // namespace ondrix
