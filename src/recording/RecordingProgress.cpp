/*
 * Builds a snapshot of the open recording file for the status bar and the recorder's progress
 * line, then turns it into text. Of reads the activity, counts and record layout under the file's
 * lock and asks the free-space source only after releasing it. The other methods use only the
 * copied fields. BytesPerSecond and SecondsLeft turn record size and free bytes into remaining
 * recording time, and LowOnSpace compares that time with kLowSeconds. The text methods combine
 * state, name, counts and sizes through the three static formatters.
 */
#include "recording/RecordingProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "engine/AcquisitionControl.h"
#include "engine/GateState.h"
#include "platform/DecimalText.h"
#include "platform/FreeSpaceSource.h"
#include "recording/BdfFile.h"

namespace ondrix {

namespace {

// Whole seconds of a length of time, held where they still fit the counters.
int64_t WholeSeconds(double seconds) {
    // Negative lengths become 0 and anything past 1e15 s is held there, so the cast to int64_t
    // cannot overflow; 59.9 gives 59.
    constexpr double kLongest = 1e15;
    return static_cast<int64_t>(std::floor(std::clamp(seconds, 0.0, kLongest)));
}

// Only a file open for writing looks at the control, and the checks run in this order: not
// running, writing disabled, paused, then whether records flow. The first one that matches wins,
// so a stopped acquisition reads Stopped even if writing is also disabled.
RecordingActivity ActivityOf(const BdfFile& file, const AcquisitionControl& control) {
    switch (file.State()) {
        case BdfFileState::None:
            return RecordingActivity::NoFile;
        case BdfFileState::Reading:
            return RecordingActivity::Reviewing;
        case BdfFileState::Writing:
            break;
    }
    if (!control.Running()) return RecordingActivity::Stopped;
    if (control.WriteDisabled()) return RecordingActivity::WriteDisabled;
    const GateState& gate = control.Gate();
    // While paused, gate conditions decide between waiting for the gate and a pause that only the
    // operator ends.
    if (gate.Paused()) {
        return gate.HasGateConditions() ? RecordingActivity::WaitingForGate
                                        : RecordingActivity::Paused;
    }
    // Gated mode, an open free gate or a record still being filled all count as writing; anything
    // else is an armed wait for a trigger.
    if (gate.Mode() == GateState::kGated || gate.FreeGateOpen() || file.FillingRecord()) {
        return RecordingActivity::Writing;
    }
    return RecordingActivity::WaitingForTrigger;
}

}  // namespace

RecordingProgress RecordingProgress::Of(BdfFile& file, const AcquisitionControl& control,
                                        const FreeSpaceSource* freeSpace) {
    RecordingProgress progress;
    {
        // The activity and every count are read under one lock, so they describe the same moment
        // of the file.
        std::lock_guard lock(file.Lock());
        progress.activity = ActivityOf(file, control);
        // With no file, every other field keeps its default: empty path, zero counts and no free
        // bytes.
        if (progress.activity == RecordingActivity::NoFile) return progress;
        progress.path = file.Path();
        progress.records = file.RecordCount();
        // A file for writing has a record layout only once set up, while a reviewed file always
        // has one. Without a layout, recordSeconds and recordBytes stay 0, which makes
        // BytesPerSecond 0 and SecondsLeft empty.
        if (file.IsSetUp() || progress.activity == RecordingActivity::Reviewing) {
            progress.recordSeconds = file.RecordSeconds();
            // Each sample takes 3 bytes on disk, so 2048 samples per record make 6144 bytes.
            progress.recordBytes = static_cast<int64_t>(file.TotalSamples()) * 3;
        }
        // A reviewed file reports its real size. A written one is computed as the data start plus
        // records times record size: 768 + 10 × 6144 = 62208.
        progress.fileBytes = progress.activity == RecordingActivity::Reviewing
                                 ? file.FileSize()
                                 : file.DataStart() + progress.records * progress.recordBytes;
    }
    // The disk is asked with no lock held.
    if (freeSpace != nullptr && progress.activity != RecordingActivity::Reviewing) {
        // freeBytes stays empty with no source and for review, which makes SecondsLeft empty
        // there.
        progress.freeBytes = freeSpace->FreeBytes(progress.path);
    }
    return progress;
}

double RecordingProgress::RecordedSeconds() const {
    return static_cast<double>(records) * recordSeconds;
}

double RecordingProgress::BytesPerSecond() const {
    // Gives 0 instead of dividing before the layout is known; a 6144-byte record of 1 s gives 6144
    // B/s.
    if (recordSeconds <= 0.0 || recordBytes <= 0) return 0.0;
    return static_cast<double>(recordBytes) / recordSeconds;
}

std::optional<double> RecordingProgress::SecondsLeft() const {
    const double rate = BytesPerSecond();
    // Negative free space counts as none. 61,440,000 free bytes at 6144 B/s leave 10000 s.
    if (!freeBytes || rate <= 0.0) return std::nullopt;
    return static_cast<double>(std::max<int64_t>(*freeBytes, 0)) / rate;
}

bool RecordingProgress::LowOnSpace() const {
    if (activity == RecordingActivity::NoFile || activity == RecordingActivity::Reviewing) {
        return false;
    }
    // Unknown time never warns. With the 600 s limit, 599 s left warns and 600 s does not.
    const std::optional<double> left = SecondsLeft();
    return left && *left < kLowSeconds;
}

const char* RecordingProgress::StateText() const {
    switch (activity) {
        case RecordingActivity::NoFile:
            return "no file";
        case RecordingActivity::Stopped:
            return "stopped";
        case RecordingActivity::Writing:
            return "writing";
        case RecordingActivity::WriteDisabled:
            return "writing disabled";
        case RecordingActivity::Paused:
            return "paused";
        case RecordingActivity::WaitingForTrigger:
            return "waiting for a trigger";
        case RecordingActivity::WaitingForGate:
            return "waiting for the gate";
        case RecordingActivity::Reviewing:
            return "review";
    }
    // Reached only for a value outside the enumeration.
    return "";
}

std::string RecordingProgress::FileName() const {
    // Only '/' separates, so a path without one is its own file name.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RecordingProgress::PaneText() const {
    if (!FileOpen()) return {};
    // Gives e.g. "writing  a.bdf  12 records  0:00:12  74.5 kB", with "record" in the singular
    // only for exactly 1.
    std::string text = std::string(StateText()) + "  " + FileName() + "  " +
                       std::to_string(records) + (records == 1 ? " record  " : " records  ") +
                       ClockText(RecordedSeconds()) + "  " + BytesText(fileBytes);
    // Review ends here because free space is never asked for it.
    if (activity == RecordingActivity::Reviewing) return text;
    const std::optional<double> left = SecondsLeft();
    // Unknown remaining time shows as "?"; 10000 s shows as "2 h 46 min".
    text += left ? "  disk: " + LeftText(*left) + " left" : std::string("  disk: ? left");
    return text;
}

std::string RecordingProgress::ProgressFields() const {
    const std::optional<double> left = SecondsLeft();
    // An unknown remaining time becomes the word "unknown" rather than being left out.
    return std::string("state ") + StateText() + "  size " + BytesText(fileBytes) + "  left " +
           (left ? LeftText(*left) : std::string("unknown"));
}

std::string RecordingProgress::LowSpaceText() const {
    const std::optional<double> left = SecondsLeft();
    // Unknown time reads "little" and unknown free space reads 0 bytes, so the message is always
    // complete.
    return "The disk holding " + FileName() + " has room for " +
           (left ? LeftText(*left) : std::string("little")) + " more of recording (" +
           BytesText(freeBytes.value_or(0)) + " free).";
}

std::string RecordingProgress::BytesText(int64_t bytes) {
    static constexpr const char* kUnits[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(std::max<int64_t>(bytes, 0));
    size_t unit = 0;
    // Divides while the value would round to 1000 or more, stopping at EB. 1,234,567 becomes
    // 1.234567 MB, and 999,499 stays 999.499 kB.
    while (value >= 999.5 && unit + 1 < std::size(kUnits)) {
        value /= 1000.0;
        ++unit;
    }
    // Plain bytes are shown whole with no decimals: 950 gives "950 B".
    if (unit == 0) return std::to_string(static_cast<int64_t>(value)) + " B";
    // The limits sit where rounding would add a digit, keeping three significant digits. 9.996
    // would round to 10.00 with two decimals, so it gets one; 1.234567 gets two and gives "1.23".
    const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
    return DecimalText::Fixed(value, decimals) + " " + kUnits[unit];
}

std::string RecordingProgress::LeftText(double seconds) {
    const int64_t whole = WholeSeconds(seconds);
    // Hours are not wrapped, and minutes are taken modulo an hour: 3725 s gives 1 h and 2 min.
    const int64_t hours = whole / 3600;
    const int64_t minutes = whole / 60 % 60;
    // With hours present the seconds are dropped; 570 s gives "9 min 30 s", 45 s gives "45 s".
    if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
    if (minutes > 0) {
        return std::to_string(minutes) + " min " + std::to_string(whole % 60) + " s";
    }
    return std::to_string(whole) + " s";
}

std::string RecordingProgress::ClockText(double seconds) {
    const int64_t whole = WholeSeconds(seconds);
    char text[48];
    // Hours grow past 24 unbounded, so 90000 s gives "25:00:00". The buffer holds the clamped
    // maximum of 1e15 s.
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    return text;
}

}  // namespace ondrix
