#include "engine/SpeedMode.h"

#include <array>

namespace ondrix {

namespace {

struct ModeRow {
    int32_t rate, frameWords, pinChannels, extraChannels;
};

// Indexed by mode number; a zero rate marks a number that names no mode.
constexpr std::array<ModeRow, 25> kModes = {{
    {2048, 258, 256, 0},  // 0
    {4096, 130, 128, 0},
    {8192, 66, 64, 0},
    {16384, 34, 32, 0},
    {2048, 258, 232, 8},  // 4: the frames of 4-7 carry 16 unused words
    {4096, 130, 104, 8},
    {8192, 66, 40, 8},
    {16384, 34, 8, 8},
    {2048, 290, 256, 32},  // 8
    {},                    // 9-15 name no mode
    {},
    {},
    {},
    {},
    {},
    {},
    {2048, 610, 608, 0},  // 16-19: the Mk2 full-speed mode
    {2048, 610, 608, 0},
    {2048, 610, 608, 0},
    {2048, 610, 608, 0},
    {2048, 282, 256, 8},  // 20: 20-23 carry 16 unused words too
    {4096, 154, 128, 8},
    {8192, 90, 64, 8},
    {16384, 58, 32, 8},
    {2048, 314, 280, 32},  // 24
}};

}  // namespace

SpeedMode ModeFromNumber(int m) {
    if (m < 0 || m >= static_cast<int>(kModes.size()) || kModes[m].rate == 0) return {};
    const ModeRow& row = kModes[m];
    SpeedMode mode;
    mode.mode = static_cast<int16_t>(m);
    mode.rate = row.rate;
    mode.frameWords = row.frameWords;
    mode.pinChannels = row.pinChannels;
    mode.extraChannels = row.extraChannels;
    mode.mk2 = (m & 16) != 0;
    return mode;
}

SpeedMode ModeFromStatus(int s) {
    if (s < 0) return {};
    const bool mk2 = (s & 0x40) != 0;
    int m = (s & 7) + ((s >> 1) & 8);
    if (mk2) m += 16;
    return ModeFromNumber(m);
}

int FlagsFromStatus(int s) {
    return (s >> 3) & 5;
}

}  // namespace ondrix
