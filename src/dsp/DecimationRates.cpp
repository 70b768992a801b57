/*
 * Turns a "Decimate to" list index into a target rate and derives the decimation factors and
 * output rates from it. No target (0) gives factor 1 and the mode rate. Without trigger
 * decimation, the status channel keeps factor 1 and the mode rate.
 */
#include "dsp/DecimationRates.h"

#include <array>
#include <cstddef>

namespace ondrix {

int DecimationRates::TargetRate(int decIdx) {
    static constexpr std::array<int, 6> kRates{0, 2048, 1024, 512, 256, 128};
    if (decIdx < 0 || decIdx >= static_cast<int>(kRates.size())) return 0;
    return kRates[static_cast<size_t>(decIdx)];
}

int DecimationRates::Factor(int modeRate, int targetRate) {
    if (targetRate <= 0) return 1;
    // Integer division: 16384 / 2048 gives 8, and a mode rate below the target gives 0, which is
    // raised to 1.
    const int factor = modeRate / targetRate;
    return factor < 1 ? 1 : factor;
}

int DecimationRates::DataFactor(int modeRate, int targetRate) {
    const int factor = Factor(modeRate, targetRate);
    return factor >= 2 ? factor : 1;
}

int DecimationRates::StatusFactor(int modeRate, int targetRate, bool trigDec) {
    return trigDec ? DataFactor(modeRate, targetRate) : 1;
}

int DecimationRates::DataRate(int modeRate, int targetRate) {
    return targetRate != 0 ? targetRate : modeRate;
}

int DecimationRates::StatusRate(int modeRate, int targetRate, bool trigDec) {
    return trigDec ? DataRate(modeRate, targetRate) : modeRate;
}

}  // namespace ondrix
