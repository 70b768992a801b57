#pragma once

namespace ondrix {

// Second-order display low-pass: b0, b1, b2, a0, a1, a2 (a0 = 1). All -1 is "off".
struct LowPassCoeffs {
    double b0 = -1.0;
    double b1 = -1.0;
    double b2 = -1.0;
    double a0 = -1.0;
    double a1 = -1.0;
    double a2 = -1.0;

    static constexpr LowPassCoeffs Off() { return {}; }
    bool Active() const { return a0 != -1.0; }
};

}  // namespace ondrix
