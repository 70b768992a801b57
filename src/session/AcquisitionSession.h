#pragma once

#include <atomic>
#include <cstdint>

#include "engine/AcquisitionControl.h"
#include "engine/AcquisitionEngine.h"
#include "engine/RecordingMessage.h"
#include "recording/BdfFile.h"
#include "recording/FrameMessage.h"

namespace ondrix {

class AmplifierDriver;
class EngineHost;
class ProgramSettings;
class ScreenSaverGuard;
class UserPrompt;

// The acquisition engine, its control (gate state and decimation) and the
// recording file with its thread, wired to each other and to the ports a
// program gives them. The window and ondrix-rec each hold one.
//
// Members go in a safe order: the control first, then the file and its
// thread (a batch takes the engine's data lock), the engine last. The driver
// belongs to the caller and outlives the session, which closes it before the
// engine's ring, where it writes, goes away.
class AcquisitionSession {
  public:
    // What lies outside the session; any may be null or empty.
    struct Ports {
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
        AcquisitionControl::TimerStarter timerStarter;
    };

    // What Finish() leaves behind.
    struct Finished {
        int64_t records = 0;    // records in the file
        bool fileLost = false;  // the file was dropped after a failure
        bool closed = true;     // the close made sure the header and count are on disk
    };

    // Go reads AcqAndTrig and MainTimer from the settings at every start;
    // the file sets RecordingFileState in them.
    AcquisitionSession(ProgramSettings& settings, AmplifierDriver& driver, const Ports& ports);
    // EndAcquisition(); an open file stays as it is.
    ~AcquisitionSession();
    AcquisitionSession(const AcquisitionSession&) = delete;
    AcquisitionSession& operator=(const AcquisitionSession&) = delete;

    // The parts. Which thread may call what, and under which lock, is said in
    // their own headers; the session adds no lock of its own.
    AcquisitionEngine& Engine() { return engine_; }
    AcquisitionControl& Control() { return control_; }
    BdfFile& File() { return file_; }
    AmplifierDriver& Driver() { return driver_; }

    // Starts the recording thread, which takes the engine's batches. The
    // thread that owns the session.
    void StartRecordingThread();

    // Stops the cycles, closes the driver and lets the recording thread
    // finish every batch it was given. The file stays open. The thread that
    // owns the session, holding none of the engine's locks nor the file's.
    void EndAcquisition();
    // EndAcquisition, then waits for the queued records to reach the disk
    // and closes the file with its record count.
    Finished Finish();

    // No file is open: none was, or it was dropped after a failure. Any
    // thread not holding the file's lock; takes it.
    bool FileLost();
    // Records in the file, read under its lock. Any thread, as FileLost().
    int64_t Records();
    // Values per data channel handed to the recording thread so far: how
    // much signal has gone to be recorded. Any thread.
    int64_t DeliveredValues() const { return relay_.Delivered(); }

  private:
    // Passes the engine's batches on to the recording thread and counts them.
    class CountingRelay : public RecordingMailbox {
      public:
        explicit CountingRelay(RecordingMailbox& target) : target_(target) {}
        bool Post(msg::NewBatch batch) override {
            delivered_ += batch.count;
            return target_.Post(batch);
        }
        int64_t Delivered() const { return delivered_.load(); }

      private:
        RecordingMailbox& target_;
        std::atomic<int64_t> delivered_{0};
    };

    AmplifierDriver& driver_;
    AcquisitionEngine engine_;
    BdfFile file_;
    CountingRelay relay_{file_.ThreadMailbox()};
    AcquisitionControl control_;
};

}  // namespace ondrix
