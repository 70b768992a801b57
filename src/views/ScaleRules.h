#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondrix {

// A vertical scale: value with its unit (1 uV, 1000 mV) and the same in
// amplifier counts of 1/32 uV.
struct ScaleValue {
    double value = 20.0;
    int unit = 1;
    int counts = 640;
};

// The rules of the scale boxes and their spins.
class ScaleRules {
  public:
    static constexpr int kMicro = 1;
    static constexpr int kMilli = 1000;

    // A decimal number with blanks around it allowed; nothing otherwise.
    static std::optional<double> Parse(std::string_view text);
    // The entry rules; false (scale unchanged) when the value is refused.
    static bool Enter(double v, ScaleValue& scale);
    // One spin step (+1 up, -1 down), then the entry rules.
    static bool Spin(int step, ScaleValue& scale);
    // The value as the box shows it.
    static std::string Format(double value);
    static const char* UnitText(int unit) { return unit == kMilli ? "mV" : "uV"; }
    static int Counts(double value, int unit);
};

}  // namespace ondrix
