#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "session/AcquisitionSession.h"

namespace ondrix {

struct RecorderOptions;
struct RecorderSetup;

// One recording run without windows: binds the driver, waits for the
// amplifier, creates the file, lays out the channels, gives Go (and Manual
// Write when asked), prints a progress line once a second and stops after
// the requested seconds of signal, on a stop request, or when a cycle or the
// file fails.
// The engine, gate logic, decimation and recording thread do the work.
class HeadlessRecorder {
  public:
    enum ExitCode : int {
        kDone = 0,     // stopped as asked; the file is complete
        kFailed = 1,   // a cycle or file error ended the run; the file holds what was completed
        kRefused = 2,  // nothing was recorded: no driver, no amplifier, no file, no channel
    };

    struct Summary {
        int64_t frames = 0;       // frames received from the amplifier
        int64_t dataSamples = 0;  // values per data channel delivered for recording
        int64_t records = 0;      // records written to the file
        std::string error;        // the cycle or file error that ended the run
    };

    // out: progress lines and the summary; err: refusals and the engine's messages.
    HeadlessRecorder(const RecorderOptions& options, RecorderSetup& setup, std::FILE* out = stdout,
                     std::FILE* err = stderr);

    // Runs until done; stopRequested (set by a signal handler) stops as Go does.
    int Run(const std::atomic<bool>& stopRequested);

    const Summary& Result() const { return summary_; }

  private:
    int Refuse(const std::string& reason);

    const RecorderOptions& options_;
    RecorderSetup& setup_;
    std::FILE* out_;
    std::FILE* err_;
    Summary summary_;
};

}  // namespace ondrix
