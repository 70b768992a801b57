#pragma once

#include <cstdint>

namespace ondrix {

// Status value flags, after (s >> 3) & 5.
inline constexpr int kFlagCms = 1;
inline constexpr int kFlagBattery = 4;

// Speed bits 0-3 and the Mk2 bit of the 7-bit status value.
inline constexpr int kModeBitsMask = 0x57;
// What a failed cycle reports: names mode 31, which does not exist.
inline constexpr int kDisconnectedModeBits = 0x57;

// The amplifier's speed mode: sampling rate, frame layout and channel counts.
struct SpeedMode {
    int16_t mode = -1;  // 0 ... 24; -1 = no valid mode (disconnected)
    int32_t rate = 0, frameWords = 0, pinChannels = 0, extraChannels = 0;
    bool mk2 = false;

    bool Valid() const { return mode >= 0; }
};

// s is the 7-bit status value (status word >> 25), usually masked with kModeBitsMask.
SpeedMode ModeFromStatus(int s);
SpeedMode ModeFromNumber(int m);
// CMS in bit 0, battery in bit 2.
int FlagsFromStatus(int s);

}  // namespace ondrix
