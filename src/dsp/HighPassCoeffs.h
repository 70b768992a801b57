#pragma once

namespace ondrix {

// First-order display high-pass: b0, b1, a0, a1 (a0 = 1). All -1 is "off".
struct HighPassCoeffs {
    double b0 = -1.0;
    double b1 = -1.0;
    double a0 = -1.0;
    double a1 = -1.0;

    static constexpr HighPassCoeffs Off() { return {}; }
    bool Active() const { return a0 != -1.0; }
};

}  // namespace ondrix
