#pragma once

#include <cstdint>
#include <string_view>

namespace ondrix {

// How stored samples of a signal become microvolts for display and export:
// uV = gain * (sample + offset) / 32, as for live data in 1/32 uV.
struct DisplayScale {
    double gain = 1.0;
    int32_t offset = 0;

    double Microvolts(int32_t sample) const {
        return gain * (static_cast<double>(sample) + offset) / 32.0;
    }
};

struct SignalRange {
    std::string_view dimension;
    std::string_view physicalMin;
    std::string_view physicalMax;
    std::string_view digitalMin;
    std::string_view digitalMax;
};

// Gain 1 and offset 0 when a value is unreadable, the range is empty or
// inverted, or the offset would not fit its field.
DisplayScale DisplayScaleFor(const SignalRange& range);

// Microvolts per physical unit of a dimension text ("uV", "mV", "V", "nV").
double UnitFactor(std::string_view dimension);

}  // namespace ondrix
