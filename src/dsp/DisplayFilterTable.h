#pragma once

#include <span>

#include "dsp/HighPassCoeffs.h"
#include "dsp/LowPassCoeffs.h"

namespace ondrix {

// The built-in display filter coefficients for the cut-off lists of the view
// control panels, at the rates 128 · 2^i Hz (i = 0 ... 7). Thread-safe: the
// tables are built once, on the first lookup, and never change.
class DisplayFilterTable {
  public:
    // List texts in panel order; the list index is what views store.
    static std::span<const char* const> LowPassNames();
    static std::span<const char* const> HighPassNames();

    // The off record for index 0, an index beyond the list or an unsupported rate.
    static LowPassCoeffs LowPass(int index, int rate);
    static HighPassCoeffs HighPass(int index, int rate);

    // 0 ... 7 for a supported rate, else -1.
    static int RateIndex(int rate);
};

}  // namespace ondrix
