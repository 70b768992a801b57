#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ondrix {

class ProgramSettings;

// The colour settings a trace window draws with (0x00BBGGRR values), copied
// from the program settings so the view thread never reads them while the
// settings sheet writes them.
struct ViewColors {
    uint32_t background = 0x00000000;
    uint32_t bipolarBackground = 0x00000000;
    bool bipolarSeparate = false;
    int colorSet = 2;
    uint32_t colorOne = 0x0000FF00;
    uint32_t color2Odd = 0x0000FF00;
    uint32_t color2Even = 0x000000FF;
    int numColors = 8;
    std::vector<uint32_t> colorList;
    std::array<uint32_t, 16> trigColors{};
    uint16_t trigAct = 0xFFFC;
    // The offset page's limits (mV) between the offset classes.
    std::array<int, 4> offsetLimits{30, 80, 150, 200};

    static ViewColors From(const ProgramSettings& settings);
    // Colour of trace d by the colour mode.
    uint32_t TraceColor(int d) const;
    // Whether every trace gets the same colour from both.
    bool SameTraceColors(const ViewColors& other) const;
};

}  // namespace ondrix
