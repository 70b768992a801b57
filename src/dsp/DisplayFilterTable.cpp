/*
 * On the first use of each lookup, builds one coefficient row per cut-off at each of the 8 rates,
 * stored rate-major. It then returns the row for a panel index and rate. Index 0 is NONE in the
 * name lists, so index i reads cut-off i - 1.
 */
#include "dsp/DisplayFilterTable.h"

#include <array>
#include <cmath>
#include <numbers>

namespace ondrix {

namespace {

constexpr int kRates = 8;
constexpr std::array<const char*, 9> kLowPassNames{"NONE",  "10 kHz", "1 kHz", "100 Hz", "50 Hz",
                                                   "40 Hz", "30 Hz",  "20 Hz", "10 Hz"};
constexpr std::array<double, 8> kLowPassCutoffs{10000, 1000, 100, 50, 40, 30, 20, 10};
constexpr std::array<const char*, 8> kHighPassNames{"NONE", "0.1 Hz", "0.5 Hz", "1 Hz",
                                                    "3 Hz", "5 Hz",   "10 Hz",  "100 Hz"};
constexpr std::array<double, 7> kHighPassCutoffs{0.1, 0.5, 1, 3, 5, 10, 100};

// Bilinear transform without prewarping, so the rule also holds above fs / 2.
LowPassCoeffs DesignLowPass(double fc, double fs) {
    const double w = std::numbers::pi * fc / fs;
    const double w2 = w * w;
    // The numerator and denominator coefficient sums both equal 4w²/d, so the DC gain is 1, as
    // LowPassStep's Restart assumes.
    const double d = 1.0 + std::numbers::sqrt3 * w + w2;
    return {w2 / d, 2.0 * w2 / d,         w2 / d,
            1.0,    2.0 * (w2 - 1.0) / d, (1.0 - std::numbers::sqrt3 * w + w2) / d};
}

HighPassCoeffs DesignHighPass(double fc, double fs) {
    const double w = std::numbers::pi * fc / fs;
    const double b0 = 1.0 / (1.0 + w);
    // b1 = -b0 gives a DC gain of 0, as HighPassStep's Restart assumes; at 0.1 Hz and 128 Hz, w ≈
    // 0.00245 and a1 ≈ -0.9951.
    return {b0, -b0, 1.0, (w - 1.0) / (1.0 + w)};
}

template <typename Coeffs, size_t N>
struct Table {
    std::array<Coeffs, kRates * N> rows;  // rate-major
};

template <typename Coeffs, size_t N>
Table<Coeffs, N> Build(const std::array<double, N>& cutoffs, Coeffs (*design)(double, double)) {
    Table<Coeffs, N> table;
    for (int r = 0; r < kRates; ++r) {
        for (size_t i = 0; i < N; ++i) {
            // Rate index r means fs = 128 · 2^r, from 128 Hz at r = 0 to 16384 Hz at r = 7.
            table.rows[r * N + i] = design(cutoffs[i], 128.0 * (1 << r));
        }
    }
    return table;
}

}  // namespace

std::span<const char* const> DisplayFilterTable::LowPassNames() {
    return kLowPassNames;
}
std::span<const char* const> DisplayFilterTable::HighPassNames() {
    return kHighPassNames;
}

int DisplayFilterTable::RateIndex(int rate) {
    for (int i = 0; i < kRates; ++i) {
        // Only exact powers match: 1024 gives 3, and 1000 gives -1.
        if (rate == 128 << i) return i;
    }
    return -1;
}

LowPassCoeffs DisplayFilterTable::LowPass(int index, int rate) {
    static const auto table = Build(kLowPassCutoffs, DesignLowPass);
    const int r = RateIndex(rate);
    if (r < 0 || index < 1 || index > static_cast<int>(kLowPassCutoffs.size())) {
        return LowPassCoeffs::Off();
    }
    // Index 1 at 2048 Hz gives r = 4, so it reads row 4 · 8 + 0 = 32, the 10 kHz design.
    return table.rows[r * kLowPassCutoffs.size() + (index - 1)];
}

HighPassCoeffs DisplayFilterTable::HighPass(int index, int rate) {
    static const auto table = Build(kHighPassCutoffs, DesignHighPass);
    const int r = RateIndex(rate);
    if (r < 0 || index < 1 || index > static_cast<int>(kHighPassCutoffs.size())) {
        return HighPassCoeffs::Off();
    }
    return table.rows[r * kHighPassCutoffs.size() + (index - 1)];
}

}  // namespace ondrix
