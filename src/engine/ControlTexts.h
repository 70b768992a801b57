#pragma once

namespace ondrix {

// Operator-visible texts of the "Run" commands.
inline constexpr const char* kTextNoActiveChannels = "No active channels!!!\nContinue?";
inline constexpr const char* kCaptionWarning = "Warning";
// With the file's mode bits, the current ones and the file's again.
inline constexpr const char* kTextInputModeChanged =
    "Input mode changed from %d to %d.\nSwitch back to mode %d\nor close the file and open a new "
    "one.";

}  // namespace ondrix
