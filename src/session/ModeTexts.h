#pragma once

namespace ondrix {

// How the hardware panel names the amplifier's speed mode, exactly as the
// operator sees it.
struct ModeTexts {
    static constexpr const char* kModeFormat =
        "Mode %s\n%d\nFrequency %d Hz\n\n%d Pin channels\n%d channels total";
    static constexpr const char* kDisconnected = "Disconnected";
    // The status bar's power pane once a cycle has looked.
    static constexpr const char* kPowerOn = "Power ON";
    static constexpr const char* kPowerOff = "Power OFF/disconnected";
};

}  // namespace ondrix
