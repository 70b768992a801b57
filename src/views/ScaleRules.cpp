/*
 * Turns typed text and spin steps into a ScaleValue. Enter switches the unit at its edges, refuses
 * what cannot be shown and derives the counts. Spin picks the next value and then hands it to
 * Enter.
 */
#include "views/ScaleRules.h"

#include <climits>
#include <cmath>

#include "bdf/DecimalRounding.h"
#include "platform/DecimalText.h"

namespace ondrix {

std::optional<double> ScaleRules::Parse(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    return DecimalText::Read(text);
}

int ScaleRules::Counts(double value, int unit) {
    // 32 counts per uV: 20 uV gives 640, and 2 mV gives 64000.
    return static_cast<int>(value * unit * 32);
}

bool ScaleRules::Enter(double v, ScaleValue& scale) {
    if (!(v > 0)) return false;
    double value = v;
    int unit = scale.unit;
    // 2500 uV becomes 2.5 rounded to whole millivolts; 0.5 mV becomes 500 uV; anything below 1 uV
    // is refused.
    if (v >= 1000 && unit == kMicro) {
        value = RoundDecimal(v / 1000, 0);
        unit = kMilli;
    } else if (v < 1 && unit == kMilli) {
        value = v * 1000;
        unit = kMicro;
    } else if (v < 1) {
        return false;
    }
    // A scale beyond the counts' range would wrap to a negative divisor.
    if (value * unit * 32 >= static_cast<double>(INT_MAX)) return false;
    scale.counts = Counts(value, unit);
    scale.value = RoundDecimal(value, 2);
    scale.unit = unit;
    return true;
}

bool ScaleRules::Spin(int step, ScaleValue& scale) {
    const double c = scale.value;
    double d = step > 0 ? 1.0 : -1.0;
    // Above 10, a multiple of 10 moves by 10: 20 goes up to 30 or down to 10, while 15 goes to 16
    // and 10 goes down to 9.
    if (c + d > 10 && std::fmod(c, 10.0) == 0.0) d *= 10;
    double next = RoundDecimal(c + d, 0);
    // 1 down gives 0, taken as 0.9: in uV Enter refuses it, in mV it becomes 900 uV.
    if (next <= 0) next = 0.9;
    // In mV, 500 up would give 510 and is held at 500.
    if (next >= 500 && scale.unit == kMilli && d > 0) next = 500;
    return Enter(next, scale);
}

std::string ScaleRules::Format(double value) {
    return DecimalText::General(value, 15);
}

}  // namespace ondrix
