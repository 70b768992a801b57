#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ondrix {

class AcquisitionControl;
class BdfFile;
class FreeSpaceSource;

// What becomes of the signal while a file is open.
enum class RecordingActivity {
    NoFile,
    Stopped,            // a file for writing, acquisition not running
    Writing,            // records go to the file
    WriteDisabled,      // records are cut but not written
    Paused,             // only the operator resumes
    WaitingForTrigger,  // triggered mode, armed
    WaitingForGate,     // paused; a gate condition may resume
    Reviewing,          // a file opened to be read
};

// The open file as the status bar and the recorder's progress line tell it:
// what happens to the signal, what the file holds, and how long the disk
// takes it at the file's own rate.
struct RecordingProgress {
    // Below this much recording time left the operator is warned.
    static constexpr double kLowSeconds = 600.0;

    RecordingActivity activity = RecordingActivity::NoFile;
    std::string path;
    int64_t records = 0;
    double recordSeconds = 0.0;  // one record's length
    int64_t recordBytes = 0;     // one record on disk
    int64_t fileBytes = 0;
    std::optional<int64_t> freeBytes;

    // Takes the file's lock for its counts; asks `freeSpace` (may be null)
    // after letting go of it.
    static RecordingProgress Of(BdfFile& file, const AcquisitionControl& control,
                                const FreeSpaceSource* freeSpace);

    double RecordedSeconds() const;
    // The bytes a second of signal takes in the file; 0 before its layout.
    double BytesPerSecond() const;
    // Recording time the free space holds; empty when either is unknown.
    std::optional<double> SecondsLeft() const;
    bool LowOnSpace() const;
    bool FileOpen() const { return activity != RecordingActivity::NoFile; }

    // "writing", "writing disabled", ...
    const char* StateText() const;
    std::string FileName() const;
    // The status bar's pane.
    std::string PaneText() const;
    // Appended to the recorder's progress line.
    std::string ProgressFields() const;
    // Told once per file when LowOnSpace.
    std::string LowSpaceText() const;

    // 1000-based units with three significant digits: "950 B", "1.23 MB".
    static std::string BytesText(int64_t bytes);
    // A length of recording: "45 s", "9 min 30 s", "5 h 12 min".
    static std::string LeftText(double seconds);
    // Recorded time: "H:MM:SS".
    static std::string ClockText(double seconds);
};

}  // namespace ondrix
