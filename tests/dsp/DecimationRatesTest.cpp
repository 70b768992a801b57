/*
 * Checks the decimation rate arithmetic. A list index picks a target rate, and the data factor is
 * the mode rate divided by that target. The status channel shares that factor only when trigger
 * decimation is on; otherwise it stays at the mode rate. Each rate is the mode rate divided by its
 * factor. The last test expects a factor of one whenever either rate is zero or negative, or the
 * target is above the mode rate.
 */
#include <gtest/gtest.h>

#include "dsp/DecimationRates.h"

namespace ondrix {
namespace {

struct RateCase {
    int modeRate;
    int decIdx;
    bool trigDec;
    int dataFactor, statusFactor, dataRate, statusRate;
};

TEST(DecimationRates, FactorsAndRatesFollowTheChoice) {
    // Worked row: 16384 Hz at index 5 targets 128 Hz, so the factor is 16384 / 128 = 128. The
    // status rate drops to 128 Hz only when trigDec is true.
    const RateCase cases[] = {
        // 512 Hz at 2048 Hz: the status keeps its rate unless trigger decimation is on.
        {2048, 3, false, 4, 1, 512, 2048},
        {2048, 3, true, 4, 4, 512, 512},
        // "Keep original".
        {16384, 0, false, 1, 1, 16384, 16384},
        {16384, 0, true, 1, 1, 16384, 16384},
        // A target equal to the mode rate is no decimation.
        {2048, 1, true, 1, 1, 2048, 2048},
        {16384, 5, false, 128, 1, 128, 16384},
        {16384, 5, true, 128, 128, 128, 128},
        {4096, 2, false, 4, 1, 1024, 4096},
        {8192, 4, true, 32, 32, 256, 256},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.modeRate << " Hz, index " << c.decIdx << ", trigDec " << c.trigDec);
        const int target = DecimationRates::TargetRate(c.decIdx);
        EXPECT_EQ(DecimationRates::DataFactor(c.modeRate, target), c.dataFactor);
        EXPECT_EQ(DecimationRates::StatusFactor(c.modeRate, target, c.trigDec), c.statusFactor);
        EXPECT_EQ(DecimationRates::DataRate(c.modeRate, target), c.dataRate);
        EXPECT_EQ(DecimationRates::StatusRate(c.modeRate, target, c.trigDec), c.statusRate);
    }
}

TEST(DecimationRates, TargetRateTable) {
    const int expected[] = {0, 2048, 1024, 512, 256, 128};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(DecimationRates::TargetRate(i), expected[i]);
    // Indices outside 0..5 give 0, the same as "keep original" at index 0.
    EXPECT_EQ(DecimationRates::TargetRate(-1), 0);
    EXPECT_EQ(DecimationRates::TargetRate(6), 0);
}

TEST(DecimationRates, FactorIsAtLeastOne) {
    EXPECT_EQ(DecimationRates::Factor(0, 512), 1);  // disconnected: rate 0
    EXPECT_EQ(DecimationRates::Factor(2048, 0), 1);
    EXPECT_EQ(DecimationRates::Factor(2048, -5), 1);
    EXPECT_EQ(DecimationRates::Factor(1024, 2048), 1);
}

}  // namespace
}  // namespace ondrix
