/*
 * Tests the display filter coefficient table and the per-trace filter that uses it. The table
 * holds a second-order low-pass and a first-order high-pass record per list index and rate, built
 * from w = π·fc/fs. Unsupported rates or indices give an inactive record with every coefficient
 * set to -1. DisplayFilter is rebuilt for a trace count, index pair and rate, then filters blocks
 * in place, with EndBlock between blocks. A block may start with the previous block's last value,
 * which is redrawn unchanged. A setting change restarts each trace from its next value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/DisplayFilter.h"
#include "dsp/DisplayFilterTable.h"

namespace ondrix {
namespace {

using Values = std::vector<int32_t>;

TEST(DisplayFilterTable, TellingRows) {
    // List indices: low-pass 1 = 10 kHz, 4 = 50 Hz, 8 = 10 Hz; high-pass 1 = 0.1 Hz, 7 = 100 Hz.
    struct LowRow {
        int index, rate;
        double b0, b1, b2, a1, a2;
    };
    for (const LowRow& r : {
             // Worked: index 8 is 10 Hz, so w = π·10/128 ≈ 0.24544 and d = 1 + √3·w + w² ≈
             // 1.48535. That gives b0 ≈ 0.060241 / 1.48535 ≈ 0.0405557 and a1 ≈ 2·(0.060241 − 1) /
             // 1.48535 ≈ −1.26537.
             LowRow{8, 128, 0.0405556570, 0.0811113139, 0.0405556570, -1.2653740298, 0.4275966577},
             LowRow{4, 2048, 0.0051660586, 0.0103321171, 0.0051660586, -1.7460114379, 0.7666756721},
             LowRow{1, 2048, 0.8951254257, 1.7902508513, 0.8951254257, 1.7826427892, 0.7978589134},
         }) {
        SCOPED_TRACE(::testing::Message() << "low-pass " << r.index << " at " << r.rate);
        const LowPassCoeffs c = DisplayFilterTable::LowPass(r.index, r.rate);
        // The printed rows have 10 decimals; compare there, and exactly to the rule below.
        EXPECT_NEAR(c.b0, r.b0, 6e-11);
        EXPECT_NEAR(c.b1, r.b1, 6e-11);
        EXPECT_NEAR(c.b2, r.b2, 6e-11);
        // Active records carry a0 exactly 1.0, so the other coefficients are already normalised.
        EXPECT_EQ(c.a0, 1.0);
        EXPECT_NEAR(c.a1, r.a1, 6e-11);
        EXPECT_NEAR(c.a2, r.a2, 6e-11);
    }
    struct HighRow {
        int index, rate;
        double b0, b1, a1;
    };
    // Index 1 is 0.1 Hz: w = π·0.1/2048 ≈ 1.534e-4, so b0 = 1/(1+w) ≈ 0.99984663.
    for (const HighRow& r : {HighRow{1, 2048, 0.9998466254, -0.9998466254, -0.9996932509},
                             HighRow{7, 128, 0.2894884491, -0.2894884491, 0.4210231017}}) {
        SCOPED_TRACE(::testing::Message() << "high-pass " << r.index << " at " << r.rate);
        const HighPassCoeffs c = DisplayFilterTable::HighPass(r.index, r.rate);
        EXPECT_NEAR(c.b0, r.b0, 6e-11);
        EXPECT_NEAR(c.b1, r.b1, 6e-11);
        EXPECT_EQ(c.a0, 1.0);
        EXPECT_NEAR(c.a1, r.a1, 6e-11);
    }
}

TEST(DisplayFilterTable, EveryRecordFollowsTheBilinearRule) {
    const double lowCut[] = {10000, 1000, 100, 50, 40, 30, 20, 10};
    const double highCut[] = {0.1, 0.5, 1, 3, 5, 10, 100};
    const double s3 = std::sqrt(3.0);
    for (int r = 0; r < 8; ++r) {
        // Rates 128 << r for r = 0..7 run from 128 to 16384 Hz.
        const int fs = 128 << r;
        for (int i = 1; i <= 8; ++i) {
            const double w = std::numbers::pi * lowCut[i - 1] / fs;
            const double d = 1 + s3 * w + w * w;
            const LowPassCoeffs c = DisplayFilterTable::LowPass(i, fs);
            EXPECT_NEAR(c.b0, w * w / d, 1e-14) << fs << " " << i;
            EXPECT_NEAR(c.b1, 2 * w * w / d, 1e-14) << fs << " " << i;
            EXPECT_NEAR(c.a1, 2 * (w * w - 1) / d, 1e-14) << fs << " " << i;
            EXPECT_NEAR(c.a2, (1 - s3 * w + w * w) / d, 1e-14) << fs << " " << i;
            // Unit gain at DC.
            EXPECT_NEAR((c.b0 + c.b1 + c.b2) / (1 + c.a1 + c.a2), 1.0, 1e-9) << fs << " " << i;
        }
        for (int i = 1; i <= 7; ++i) {
            const double w = std::numbers::pi * highCut[i - 1] / fs;
            const HighPassCoeffs c = DisplayFilterTable::HighPass(i, fs);
            EXPECT_NEAR(c.b0, 1 / (1 + w), 1e-14) << fs << " " << i;
            EXPECT_EQ(c.b1, -c.b0) << fs << " " << i;  // exactly zero gain at DC
            EXPECT_NEAR(c.a1, (w - 1) / (1 + w), 1e-14) << fs << " " << i;
        }
    }
    // Same fc / fs, same record: 10 Hz at 128, 20 Hz at 256, 40 Hz at 512.
    const LowPassCoeffs a = DisplayFilterTable::LowPass(8, 128);
    // 10/128 = 20/256 = 40/512, so w and every coefficient match.
    for (const auto& [index, rate] : {std::pair{7, 256}, std::pair{5, 512}}) {
        const LowPassCoeffs b = DisplayFilterTable::LowPass(index, rate);
        EXPECT_NEAR(a.b0, b.b0, 1e-15);
        EXPECT_NEAR(a.a1, b.a1, 1e-15);
        EXPECT_NEAR(a.a2, b.a2, 1e-15);
    }
}

TEST(DisplayFilterTable, OffRecords) {
    // None of these rates is 128 times a power of two up to 16384, so every index is off.
    for (int rate : {0, -2048, 64, 2000, 2047, 32768, 65536, 100000}) {
        for (int i = 0; i <= 9; ++i) {
            EXPECT_FALSE(DisplayFilterTable::LowPass(i, rate).Active()) << rate << " " << i;
            EXPECT_FALSE(DisplayFilterTable::HighPass(i, rate).Active()) << rate << " " << i;
        }
    }
    for (int rate : {128, 2048, 16384}) {
        // Index 0 is "NONE" and 9 or 8 lie one past each list's end.
        for (int i : {-1, 0, 9}) EXPECT_FALSE(DisplayFilterTable::LowPass(i, rate).Active());
        for (int i : {-1, 0, 8}) EXPECT_FALSE(DisplayFilterTable::HighPass(i, rate).Active());
        EXPECT_TRUE(DisplayFilterTable::LowPass(8, rate).Active());
        EXPECT_TRUE(DisplayFilterTable::HighPass(7, rate).Active());
    }
    const LowPassCoeffs off = DisplayFilterTable::LowPass(0, 2048);
    // An off record is marked by -1 in all six coefficients, a0 included.
    for (double v : {off.b0, off.b1, off.b2, off.a0, off.a1, off.a2}) EXPECT_EQ(v, -1.0);
}

TEST(DisplayFilterTable, ListTexts) {
    const auto low = DisplayFilterTable::LowPassNames();
    const auto high = DisplayFilterTable::HighPassNames();
    // Each list has its cutoffs plus a leading "NONE".
    ASSERT_EQ(low.size(), 9u);
    ASSERT_EQ(high.size(), 8u);
    EXPECT_STREQ(low[0], "NONE");
    EXPECT_STREQ(low[1], "10 kHz");
    EXPECT_STREQ(low[8], "10 Hz");
    EXPECT_STREQ(high[0], "NONE");
    EXPECT_STREQ(high[1], "0.1 Hz");
    EXPECT_STREQ(high[7], "100 Hz");
}

Values Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> v(-3000000, 3000000);
    Values out(static_cast<size_t>(n));
    for (int32_t& x : out) x = v(rng);
    return out;
}

// A view with one trace that has already filtered some signal, so its
// history is far from the zeroed state.
class LiveTrace : public ::testing::Test {
  protected:
    // Warms the trace with 300 noise values, so later checks start from a non-zero filter history.
    void Start(int lowPass, int highPass, int rate) {
        filter.Rebuild(1, lowPass, highPass, rate);
        Values warm = Noise(300, 7);
        filter.FilterBlock(0, warm);
        filter.EndBlock();
    }
    int32_t Next(int32_t previous, int32_t value) {
        Values block{previous, value};
        filter.FilterBlock(0, block);
        filter.EndBlock();
        return block[1];
    }
    DisplayFilter filter;
};

TEST_F(LiveTrace, NoneLeavesValuesUnchanged) {
    Start(0, 0, 2048);
    Values block = Noise(500, 3);
    const Values before = block;
    filter.FilterBlock(0, block);
    EXPECT_EQ(block, before);
    filter.FilterTrace(block);
    EXPECT_EQ(block, before);
}

// 2000 Hz gives off records, so even valid list indices pass the values through.
TEST_F(LiveTrace, UnsupportedRateHasNoEffect) {
    Start(8, 1, 2000);
    Values block = Noise(100, 4);
    const Values before = block;
    filter.FilterBlock(0, block);
    EXPECT_EQ(block, before);
}

// After a change, a high-pass trace restarts with output 0 and a low-pass trace with the input
// value itself, whatever the earlier history held.
TEST_F(LiveTrace, FirstValueAfterAChangeRestarts) {
    for (int rate : {128, 2048, 16384}) {
        for (int32_t v : {0, 1, -1, 999, -123457, 8388607, -8388608, 3000000}) {
            for (int index = 1; index <= 7; ++index) {
                Start(0, 3, rate);
                filter.SetHighPass(index, rate);
                Values block{v, v + 5};
                filter.FilterBlock(0, block);
                EXPECT_EQ(block[0], 0) << rate << " hp " << index << " v " << v;
            }
            for (int index = 1; index <= 8; ++index) {
                Start(4, 0, rate);
                filter.SetLowPass(index, rate);
                Values block{v, v + 5};
                filter.FilterBlock(0, block);
                EXPECT_EQ(block[0], v) << rate << " lp " << index << " v " << v;
            }
        }
    }
}

// Splitting the signal into blocks, including a 0-length one, must give the same values as one
// FilterTrace pass over the whole signal.
TEST_F(LiveTrace, BlocksWithTheRepeatedValueEqualOneLongRun) {
    const Values signal = Noise(1000, 11);
    for (const auto& [lp, hp] :
         {std::pair{4, 0}, std::pair{0, 3}, std::pair{6, 2}, std::pair{1, 7}}) {
        DisplayFilter whole;
        whole.Rebuild(1, lp, hp, 1024);
        Values expected = signal;
        whole.FilterTrace(expected);

        filter.Rebuild(1, lp, hp, 1024);
        Values got;
        size_t at = 0;
        int32_t last = signal[0];
        for (size_t size : {1u, 17u, 0u, 250u, 3u, 729u}) {
            // Each block after the first starts with the previous block's last value.
            Values block;
            // The first block has no earlier value to repeat.
            if (at > 0) block.push_back(last);
            block.insert(block.end(), signal.begin() + at, signal.begin() + at + size);
            filter.FilterBlock(0, block);
            filter.EndBlock();
            // The repeated leading value is dropped, since it only redraws an output already
            // collected.
            got.insert(got.end(), block.begin() + (at > 0 ? 1 : 0), block.end());
            // An empty block leaves last as it was, so the next block still repeats the right
            // value.
            if (size > 0) last = signal[at + size - 1];
            at += size;
        }
        EXPECT_EQ(got, expected) << lp << " " << hp;
    }
}

TEST_F(LiveTrace, RepeatedFirstValueRedrawsTheSameOutput) {
    Start(5, 2, 512);
    Values a{11, 2000, -4000};
    filter.FilterBlock(0, a);
    filter.EndBlock();
    Values b{-4000, 70};
    filter.FilterBlock(0, b);
    // The repeated -4000 must give the output already drawn for it in the previous block.
    EXPECT_EQ(b[0], a[2]);
}

// 60 seconds of a constant after a step into a 0.1 Hz high-pass. Truncation lets the decaying
// output reach 0 and stay there.
TEST_F(LiveTrace, SlowHighPassOnAConstantSettlesToExactlyZero) {
    filter.Rebuild(1, 0, 1, 2048);  // 0.1 Hz
    Values block(2048 * 60, 8000000);
    block[0] = 0;  // a step, so the output starts far from zero
    filter.FilterBlock(0, block);
    // b0 ≈ 0.99985, so the first output after the step is about 8,000,000 · 0.99985.
    EXPECT_GT(block[1], 7990000);
    size_t firstZero = 0;
    while (firstZero + 1 < block.size() && block[firstZero + 1] != 0) ++firstZero;
    ASSERT_LT(firstZero, block.size() - 1) << "never reached 0";
    for (size_t i = firstZero + 1; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
}

TEST(DisplayFilter, OutputsAreTruncatedTowardZero) {
    // 100 Hz at 128 Hz rings with alternating sign after a step: 28.95, -12.19,
    // 5.13, -2.16, 0.91, -0.38 ... Rounding would show 29 and a late 1.
    DisplayFilter f;
    // Index 7 at 128 Hz is 100 Hz: b0 ≈ 0.28949 and a1 ≈ 0.42102. A step of 100 gives 28.95, then
    // −0.42102 · 28.95 ≈ −12.19.
    f.Rebuild(1, 0, 7, 128);
    Values block{0, 100, 100, 100, 100, 100, 100, 100};
    f.FilterBlock(0, block);
    EXPECT_EQ(block, (Values{0, 28, -12, 5, -2, 0, 0, 0}));
}

// A default filter has both records off. After EndBlock, SetLowPass(0) still leaves a reset
// pending and turns off only the low-pass record.
TEST(DisplayFilter, ChangesSetResetAndOnlyTouchTheirRecord) {
    DisplayFilter f;
    EXPECT_FALSE(f.HighPass().Active());
    EXPECT_FALSE(f.LowPass().Active());
    f.Rebuild(3, 4, 2, 2048);
    EXPECT_EQ(f.Traces(), 3);
    EXPECT_TRUE(f.ResetPending());
    f.EndBlock();
    f.SetLowPass(0, 2048);
    EXPECT_TRUE(f.ResetPending());
    EXPECT_FALSE(f.LowPass().Active());
    EXPECT_TRUE(f.HighPass().Active());
}

}  // namespace
}  // namespace ondrix
