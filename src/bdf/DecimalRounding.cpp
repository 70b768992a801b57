#include "bdf/DecimalRounding.h"

#include <cmath>

namespace ondrix {

namespace {

double RoundHalfEven(double x) {
    const double lower = std::floor(x);
    const double rest = x - lower;
    if (rest < 0.5) return lower;
    if (rest > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

double RoundDecimal(double value, int places) {
    if (!std::isfinite(value)) return value;
    if (places <= 0) return RoundHalfEven(value);
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    // Too large to carry a fraction, or beyond what the scale can hold.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return value;
    return RoundHalfEven(scaled) / scale;
}

}  // namespace ondrix
