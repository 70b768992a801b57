#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/OutputLayout.h"
#include "engine/RecordingMessage.h"
#include "exports/MatlabExport.h"
#include "platform/FileTime.h"
#include "recording/AnnotationSource.h"
#include "recording/FileIdentity.h"
#include "recording/FrameMessage.h"
#include "recording/RecordingProgress.h"
#include "session/RunClock.h"
#include "session/SessionState.h"
#include "settings/ChannelStateMap.h"

namespace ondrix {

class AmplifierDriver;
struct AnnotationFields;
struct ExtraAnnotation;
class BdfMainHeader;
class CriticalSection;
class EngineHost;
class FreeSpaceSource;
class HardwarePanelModel;
class LabelTable;
class NewFileDialogs;
class ProgramSettings;
class RecordSource;
class ScreenSaverGuard;
class UserPrompt;
class ViewSubscriber;

// The acquisition engine, its control (gate state and decimation) and the
// recording file with its thread, wired to each other and to the ports a
// program gives them. The window and ondrix-rec each hold one and reach the
// parts only through it: the operations an operator has, and snapshots.
//
// Threads: every operation and snapshot is for the program's own thread
// (the window's user-interface thread), unless it says otherwise.
class AcquisitionSession {
  public:
    // What lies outside the session; any may be null or empty.
    struct Ports {
        // With a host, the engine's channel list takes its rates and labels
        // from Hardware(); without one, the rates are 0 (Go: the mode's).
        EngineHost* host = nullptr;
        // Messages and questions of the engine and of Go.
        UserPrompt* enginePrompt = nullptr;
        // Messages of the recording file.
        UserPrompt* filePrompt = nullptr;
        ScreenSaverGuard* screenSaver = nullptr;
        // Where the file reports each record written (the frame).
        FrameMailbox* frameMailbox = nullptr;
        // Set: cycles are ticked by hand, and Go calls this instead of
        // starting the engine's timer.
        std::function<void(int periodMs)> timerStarter;
        // The clock the live streams stamp with and the run's samples are
        // placed on (seconds); empty: the LSL clock. Called on the cycle's
        // thread under the data lock, and by ClockNow() on any thread.
        std::function<double()> streamClock;
    };

    // What the live streams of the current run are doing; between runs,
    // what the last run's did (name, published, dropped).
    struct LiveStreamState {
        bool publishing = false;
        std::string name;       // the signal stream's
        int subscribers = 0;    // both streams' connections
        uint64_t dropped = 0;   // samples and markers slow subscribers lost
        int64_t published = 0;  // samples published in this run
        std::string error;      // why they did not open at the last Go
        std::string notice;     // what the operator should know (a scope not served)
        // The marker streams followed (the LslMarkers setting).
        std::string markerQuery;        // empty: none followed
        bool markersConnected = false;  // a marker stream is subscribed
        std::string markerStream;       // the name of the one subscribed last
        int64_t markersReceived = 0;    // since the query was applied
        int64_t markersWritten = 0;     // of them, placed in a recording file
        std::string markerError;        // why the query was refused
    };

    // What Finish() leaves behind.
    struct Finished {
        int64_t records = 0;    // records in the file
        bool fileLost = false;  // the file was dropped after a failure
        bool closed = true;     // the close made sure the header and count are on disk
    };

    // What Go, a stop or Pause came to.
    enum class GoResult {
        Ignored,
        Cancelled,
        Started,
        Stopped,
        StopPending,
        ModeMismatch,
        NoMemory
    };

    // What New came to.
    enum class NewFileResult {
        NotOpened,  // a file is open, or the operator or the disk said no
        Opened,     // open and set up for the current channels
        NoBuffer,   // open, but the record buffer could not be had (Go retries)
    };

    // The channel set of the open file, for the views' channel grids; the
    // pointers stay good while the file stays open.
    struct FileChannelSet {
        const LabelTable* labels = nullptr;
        const uint8_t* states = nullptr;
        int positions = 0;
        int exg = 0;
    };

    // Go reads AcqAndTrig and MainTimer from the settings at every start;
    // the file sets RecordingFileState in them.
    AcquisitionSession(ProgramSettings& settings, AmplifierDriver& driver, const Ports& ports);
    // EndAcquisition(); an open file stays as it is.
    ~AcquisitionSession();
    AcquisitionSession(const AcquisitionSession&) = delete;
    AcquisitionSession& operator=(const AcquisitionSession&) = delete;

    AmplifierDriver& Driver() { return driver_; }

    // ---- running ------------------------------------------------------------

    // Starts the recording thread, which takes the engine's batches. The
    // thread that owns the session.
    void StartRecordingThread();
    // Runs a cycle every periodMs (0: the MainTimer setting's period) on the
    // engine's timer thread, replacing a running timer.
    void StartTimer(int periodMs = 0);
    void StopTimer();
    // Lets cycles run without a timer thread; each RunCycle() is one.
    void EnableManualTicks();
    void RunCycle();
    // Waits until the recording thread has taken every batch the cycles
    // handed it: by hand, the next cycle then meets the file as a timer's
    // would. The thread that ticks the cycles.
    void WaitForBatches();
    // Monitoring cycles by hand until the amplifier shows a valid mode in
    // `settled` good cycles in a row, at most `most` cycles; false when it
    // never does (LastError() may say why).
    bool Settle(int settled, int most);

    // Stops the cycles, closes the driver and lets the recording thread
    // finish every batch it was given. The file stays open. The thread that
    // owns the session, holding none of the engine's locks nor the file's.
    void EndAcquisition();
    // The same under the cycle lock, then `thenWithCyclesHeld` still under it
    // (the window saves its state at exit so, with no cycle half way).
    void EndAcquisition(const std::function<void()>& thenWithCyclesHeld);
    // EndAcquisition, then waits for the queued records to reach the disk
    // and closes the file with its record count.
    Finished Finish();

    // ---- the operator's commands -------------------------------------------

    // Go: starts acquisition, or asks it to stop while it runs.
    GoResult Go();
    // Stops at once when no record is half written, else asks again later
    // through the host.
    GoResult RetryStop();
    // Stops, waiting `wait` (or sleeping) between tries while a record is
    // half written.
    GoResult Stop(const std::function<void(std::chrono::milliseconds)>& wait = {});
    void Test();
    void Pause();
    void ToggleWriteDisabled();
    void ManualWrite();

    // The channel counts of the hardware layout.
    void SetChannelCounts(int pins, int extras);
    // Rebuilds the channel list after a change of the layout or of the
    // hardware panel's selection; a change in another grid leaves it.
    void RebuildChannelList(ListChange change);

    // The hardware layout the operator chose, the mode it shows and the label
    // table: the rates and labels of the channel list, as last published.
    // The thread that owns the session; the hardware panel works on it.
    HardwarePanelModel& Hardware();
    // For programs without a hardware panel: the model takes the mode the
    // engine shows and publishes its rates (after Settle, before Go).
    void AdoptEngineMode();

    // File New: the description and the path through `dialogs`, then the file
    // is created and set up for the current channels. Without the memory for
    // the records it stays open and `prompt` says so (Go tries again).
    NewFileResult NewFile(NewFileDialogs& dialogs, UserPrompt& prompt, const LocalTime& now);
    // Creates a recording file with its description at `path` (no dialogs);
    // false when it cannot (errno says why). A file already there is
    // refused unless `replace`. Go sets it up for the channels.
    bool CreateFile(const std::string& path, const BdfMainHeader& description,
                    bool replace = false);
    // The file CreateFile made, whatever its name leads to now.
    FileIdentity CreatedFile() const;
    // Waits until every queued record is on the disk, calling `progress`
    // with the count still queued every `period` (0: never).
    void WaitUntilWritten(std::chrono::milliseconds period,
                          const std::function<void(int64_t)>& progress);
    // Opens a file for review; false when a file is open, acquisition runs,
    // or the reader refused it and said why.
    bool OpenForReview(const std::string& path, UserPrompt& prompt);
    // Closes the open file; false when it is still open afterwards.
    bool CloseFile();
    // The question at exit about a file still open; true: go on closing.
    bool ConfirmCloseAtExit(UserPrompt& prompt);
    // Writes the open file to a Matlab file, the records completed so far
    // first put on disk; any thread, while no command changes the file. The
    // result holds what the operator is told; the caller shows it.
    MatlabExportResult ExportToMatlab(const std::string& path,
                                      const std::function<bool(int64_t, int64_t)>& progress);

    // ---- what it looks like ------------------------------------------------

    // The live streams (the LslOutlet setting, read at every Go).
    LiveStreamState Streams() const;
    // Follows the marker streams the LslMarkers setting names, from now on
    // (at start and after the operator changed the setting); the outlet
    // settings take effect at the next Go.
    void ApplyStreamSettings();
    // Waits until every batch handed out so far is published.
    void WaitUntilPublished();

    EngineSnapshot Engine() const;
    FileSnapshot File() const;
    // The recording pane's figures; `freeSpace` may be null.
    RecordingProgress Progress(const FreeSpaceSource* freeSpace);
    FileChannelSet FileChannels() const;
    // The summary of a file opened for review; empty for any other state.
    std::string ReviewSummary() const;
    // The annotation of record `record` (0-based) of the open file; false
    // when it has none or it cannot be read.
    bool ReadAnnotation(int64_t record, AnnotationFields& fields,
                        std::vector<ExtraAnnotation>* extras = nullptr);

    // ---- annotations from outside -------------------------------------------

    // Puts `text` into the file being written at data-rate sample `runSample`
    // of the current run (counted as RunSamples() counts). True when it will
    // be written; false when no file is being written (or it cannot hold
    // annotations, or too many wait): such an annotation is shown, not
    // written. The live views show it either way. Any thread holding none
    // of the session's locks.
    bool Annotate(int64_t runSample, std::string text);
    // The clock the run's samples are placed on: when something from
    // outside happened, for AnnotateAt. Any thread, no lock.
    double ClockNow() const;
    // What AnnotateAt came to.
    struct TimedAnnotation {
        RunClock::Place at;  // NotYet: its sample was not read within the bound
        bool written = false;
    };
    // `text` at the sample acquired at `time` (ClockNow()'s clock), by the
    // path markers from the network take: a sample no cycle has read yet is
    // waited for, up to `bound`; then as Annotate. Any thread holding none
    // of the session's locks, but not the one that ticks cycles by hand.
    TimedAnnotation AnnotateAt(double time, std::string text, std::chrono::milliseconds bound);
    // Data-rate samples recorded so far in the current run: the sample
    // acquired now is RunSamples() - 1. Any thread, no lock.
    int64_t RunSamples() const;
    // Whether files set up from now on get the larger annotation signal
    // that holds annotations from scripts (followed marker streams ask for
    // it too, through ApplyStreamSettings). Any thread, no lock.
    void SetAnnotationInput(bool on);

    // Frames the cycles have taken from the ring; takes the cycle lock.
    int64_t Frames();
    // What the last failing cycle said; empty when none failed.
    std::string LastError() const;

    // No file is open: none was, or it was dropped after a failure. Any
    // thread not holding the file's lock; takes it.
    bool FileLost();
    // Records in the file, read under its lock. Any thread, as FileLost().
    int64_t Records();
    // Records waiting for the disk; any thread.
    int64_t QueuedRecords() const;
    // Values per data channel handed to the recording thread so far: how
    // much signal has gone to be recorded. Any thread.
    int64_t DeliveredValues() const;

    // ---- what the views share ----------------------------------------------

    // The operator's selection of the live channels (0 off, 255 on); the
    // user-interface thread only (the hardware grid writes it).
    std::array<uint8_t, kChannelPositions>& ChannelStateMap();
    // The selection with the offset classes the cycle measured, as copied by
    // the last UpdateShownStates(); the user-interface thread only (the
    // grids point here).
    const std::array<uint8_t, kChannelPositions>& ShownStates() const;
    // Copies the measured offset classes into ShownStates() under the data
    // lock; the user-interface thread, holding none of the engine's locks.
    const std::array<uint8_t, kChannelPositions>& UpdateShownStates();
    // The view subscribers and their lock; the lock the views read the channel
    // list under.
    std::vector<ViewSubscriber*>& Views();
    CriticalSection& ViewListLock();
    CriticalSection& DataLock();
    // The records the snapshot views read: the file being written or the one
    // open for review. The front end hands it on and never uses it itself;
    // it lives as long as this session.
    const RecordSource* ViewedFile() const;

  private:
    // A run begins: its clock, and the live streams when they are on.
    void StartRun();
    void EndRun();
    // The marker follower's thread: a marker at `sample` of the run.
    bool PlaceMarker(std::optional<int64_t> sample, const std::string& text);
    // Shows `text` in the live views at `runSample` and puts it into the
    // file; any thread holding none of the session's locks.
    bool Place(int64_t runSample, std::string text, AnnotationSource source);

    struct Parts;
    friend class SessionInternals;

    AmplifierDriver& driver_;
    ProgramSettings& settings_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace ondrix
