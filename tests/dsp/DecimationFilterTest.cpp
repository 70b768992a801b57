#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "dsp/DecimationFilter.h"
#include "dsp/DecimationReference.h"

namespace ondrix {
namespace {

constexpr uint32_t kPause = 0xF1000000u;
constexpr uint32_t kResume = 0xF2000000u;
constexpr uint32_t kTrigger = 0xF4000000u;
constexpr uint32_t kGateOpen = 0xF0800000u;
constexpr uint32_t kGateClose = 0xF0400000u;

using Stream = std::vector<int32_t>;

// Runs the filter as the acquisition cycle does: per cycle every list entry
// (status first) gets the same number of samples. Returns each entry's output.
std::vector<Stream> RunCycles(DecimationFilter& filter, const std::vector<Stream>& inputs,
                              const std::vector<int>& cycleSizes) {
    std::vector<Stream> outputs(inputs.size());
    size_t at = 0;
    for (int size : cycleSizes) {
        for (size_t c = 0; c < inputs.size(); ++c) {
            filter.BeginChannel(static_cast<int>(c), c == 0);
            for (int k = 0; k < size; ++k) {
                int32_t out = 0;
                if (filter.Feed(inputs[c][at + k], out)) outputs[c].push_back(out);
            }
        }
        filter.EndCycle();
        at += static_cast<size_t>(size);
    }
    return outputs;
}

// Cycle sizes summing to total, with empty (paused) cycles among them.
std::vector<int> RandomCycles(std::mt19937& rng, int total) {
    std::vector<int> sizes;
    std::uniform_int_distribution<int> size(0, 97);
    while (total > 0) {
        const int s = std::min(size(rng), total);
        sizes.push_back(s);
        total -= s;
    }
    return sizes;
}

Stream RandomData(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int32_t> value(-(1 << 23), (1 << 23) - 1);
    Stream s(static_cast<size_t>(n));
    for (int32_t& v : s) v = value(rng);
    return s;
}

// Slowly changing trigger inputs with markers now and then, as the marking step stamps them.
Stream RandomStatus(std::mt19937& rng, int n, bool markerOnFirst) {
    const uint32_t markers[] = {kPause, kResume, kTrigger, kGateOpen, kGateClose};
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> bit(0, 15);
    std::uniform_int_distribution<int> marker(0, 4);
    uint32_t level = 0x0101;
    Stream s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int p = pick(rng);
        if (p < 5) level ^= 1u << bit(rng);
        uint32_t v = level;
        if (p < 2 && i % 3 == 0) v ^= 1u << bit(rng);  // one-sample pulse
        if (p >= 95) v |= markers[marker(rng)];
        s[static_cast<size_t>(i)] = static_cast<int32_t>(v);
    }
    if (markerOnFirst) s[0] = static_cast<int32_t>(static_cast<uint32_t>(s[0]) | kResume);
    return s;
}

TEST(DecimationFilterDesign, LengthsAndTaps) {
    struct Case {
        int factor, length, half;
    };
    for (const Case c : {Case{2, 65, 32}, Case{3, 97, 48}, Case{4, 129, 64}, Case{8, 257, 128},
                         Case{16, 513, 256}, Case{128, 4097, 2048}}) {
        SCOPED_TRACE(c.factor);
        DecimationFilter f;
        f.Design(c.factor, 1, 3);
        EXPECT_EQ(f.Factor(), c.factor);
        EXPECT_EQ(f.Length(), c.length);
        EXPECT_EQ(f.Half(), c.half);
        ASSERT_EQ(f.Taps().size(), static_cast<size_t>(c.length));
        EXPECT_EQ(f.Position(), 0);
        EXPECT_EQ(f.Phase(), c.factor - 1);
        const auto taps = f.Taps();
        for (int k = 0; k < c.length; ++k) EXPECT_EQ(taps[k], taps[c.length - 1 - k]) << k;
        EXPECT_NEAR(std::accumulate(taps.begin(), taps.end(), 0.0), 1.0, 1e-12);
    }
}

TEST(DecimationFilterDesign, CutoffIsThreeQuartersOfOutputNyquist) {
    // Windowed sinc: half amplitude at the cutoff K = 0.75 / D of the input Nyquist.
    for (int factor : {2, 4, 16}) {
        DecimationFilter f;
        f.Design(factor, 1, 1);
        const double w = 0.75 / factor * std::numbers::pi;
        double h = 0.0;
        for (int k = 0; k < f.Length(); ++k) h += f.Taps()[k] * std::cos(w * (k - f.Half()));
        EXPECT_NEAR(h, 0.5, 0.01) << factor;
    }
    // The middle of the first tap pair follows sin(x)/x at x = 32 · 0.375 · π (zero).
    DecimationFilter f2;
    f2.Design(2, 1, 1);
    EXPECT_NEAR(f2.Taps()[0], 0.0, 1e-15);
    EXPECT_NEAR(f2.Taps()[f2.Half()], 0.375, 0.0005);  // centre tap ≈ K for a long window
}

struct Response {
    double rippleDb;       // largest |gain| in dB up to half the output Nyquist frequency
    double attenuationDb;  // smallest attenuation from the output Nyquist frequency up
};

Response MeasureResponse(const DecimationFilter& f) {
    const int points = 32 * f.Length();
    Response r{0.0, 1e9};
    for (int i = 0; i <= points; ++i) {
        const double w = std::numbers::pi * i / points;  // fraction of the input Nyquist · π
        double h = 0.0;
        for (int k = 0; k < f.Length(); ++k) h += f.Taps()[k] * std::cos(w * (k - f.Half()));
        const double db = 20.0 * std::log10(std::max(std::abs(h), 1e-300));
        if (w <= std::numbers::pi / (2.0 * f.Factor()))
            r.rippleDb = std::max(r.rippleDb, std::abs(db));
        if (w >= std::numbers::pi / f.Factor()) r.attenuationDb = std::min(r.attenuationDb, -db);
    }
    return r;
}

TEST(DecimationFilterDesign, FrequencyResponse) {
    for (int factor : {2, 4, 8, 16}) {
        DecimationFilter f;
        f.Design(factor, 1, 1);
        const Response r = MeasureResponse(f);
        std::printf("D=%2d taps=%3d pass-band ripple %.2e dB, stop-band attenuation %.1f dB\n",
                    factor, f.Length(), r.rippleDb, r.attenuationDb);
        const std::string key = "D" + std::to_string(factor);
        RecordProperty(key + "_ripple_dB", std::to_string(r.rippleDb));
        RecordProperty(key + "_stopband_dB", std::to_string(r.attenuationDb));
        EXPECT_LT(r.rippleDb, 1e-3) << factor;
        EXPECT_GT(r.attenuationDb, 105.0) << factor;
    }
}

TEST(DecimationFilterDesign, FactorOneOrLessLeavesNoFilter) {
    for (int factor : {1, 0, -3}) {
        DecimationFilter f;
        f.Design(factor, 4, 5);
        EXPECT_FALSE(f.Active());
        EXPECT_EQ(f.Factor(), 1);
        EXPECT_TRUE(f.Taps().empty());
        const auto out = RunCycles(f, {{int32_t(0xF2000003), 7, 9}, {-5, 1 << 22, 3}}, {2, 0, 1});
        EXPECT_EQ(out[0], (Stream{int32_t(0xF2000003), 7, 9}));
        EXPECT_EQ(out[1], (Stream{-5, 1 << 22, 3}));
    }
}

// The ring filter against the straight computation over whole streams, for
// many cycle splits, with paused (empty) cycles and several channels.
struct ReferenceCase {
    int factor;
    bool decimateStatus;
    int dataChannels;
    bool markerOnFirst;
};

class DecimationAgainstReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(DecimationAgainstReference, EveryOutputMatches) {
    const ReferenceCase c = GetParam();
    std::mt19937 rng(1234u + static_cast<unsigned>(c.factor));
    const int total = 40 * c.factor * 16 + 37;
    std::vector<Stream> inputs{RandomStatus(rng, total, c.markerOnFirst)};
    for (int i = 0; i < c.dataChannels; ++i) inputs.push_back(RandomData(rng, total));

    DecimationFilter f;
    f.Design(c.factor, c.decimateStatus ? c.factor : 1, static_cast<int>(inputs.size()));
    uint32_t last = DecimationFilter::LastStatus();
    const auto out = RunCycles(f, inputs, RandomCycles(rng, total));

    EXPECT_EQ(out[0], DecimationReference::Status(c.factor, c.decimateStatus, inputs[0], last));
    EXPECT_EQ(DecimationFilter::LastStatus(), last);
    for (size_t ch = 1; ch < inputs.size(); ++ch) {
        EXPECT_EQ(out[ch], DecimationReference::Data(f.Taps(), c.factor, inputs[ch])) << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimationAgainstReference,
    ::testing::Values(ReferenceCase{2, false, 3, false}, ReferenceCase{2, true, 3, true},
                      ReferenceCase{3, true, 2, false}, ReferenceCase{4, false, 4, true},
                      ReferenceCase{4, true, 4, false}, ReferenceCase{16, true, 2, true},
                      ReferenceCase{16, false, 1, false},
                      // Only the status channel, kept at full rate.
                      ReferenceCase{4, false, 0, true}, ReferenceCase{8, true, 0, false}),
    [](const auto& p) {
        const ReferenceCase& c = p.param;
        return "D" + std::to_string(c.factor) +
               (c.decimateStatus ? "_statusDecimated_" : "_statusDelayed_") +
               std::to_string(c.dataChannels) + "data" + (c.markerOnFirst ? "_markerOnFirst" : "");
    });

TEST(DecimationFilter, ConstantInputGivesConstantOutputFromTheFirstSample) {
    for (int factor : {2, 4, 16}) {
        for (int32_t level : {0, 1, -1, 8388607, -8388608, 12345, -777}) {
            DecimationFilter f;
            f.Design(factor, 1, 2);
            const int n = 48 * factor;
            const auto out = RunCycles(f, {Stream(n, 0), Stream(n, level)}, {1, n - 1});
            ASSERT_EQ(out[1].size(), static_cast<size_t>(n / factor));
            for (int32_t v : out[1]) EXPECT_LE(std::abs(v - level), 1) << factor << " " << level;
        }
    }
}

TEST(DecimationFilter, UndecimatedStatusLagsHalfTheFilter) {
    const int factor = 4;
    const int half = 16 * factor;
    Stream status(3 * half);
    for (size_t i = 0; i < status.size(); ++i) status[i] = static_cast<int32_t>(0x100 + i);
    status[0] |= static_cast<int32_t>(kResume);
    status[5] |= static_cast<int32_t>(kPause);

    DecimationFilter f;
    f.Design(factor, 1, 2);
    const auto out = RunCycles(f, {status, Stream(status.size(), 0)}, {10, 0, 50, 132});
    ASSERT_EQ(out[0].size(), status.size());
    ASSERT_EQ(out[1].size(), status.size() / factor);
    // Before the first sample comes through: its trigger inputs without markers.
    for (int i = 0; i < half; ++i) EXPECT_EQ(out[0][i], 0x100) << i;
    // Then every value, markers included, the first sample's resume too.
    for (size_t i = half; i < status.size(); ++i) EXPECT_EQ(out[0][i], status[i - half]) << i;
}

// One block of D status samples after the seeded start, starting from a known lastStatus.
struct BlockCase {
    const char* what;
    std::vector<uint32_t> block;     // the first D = 4 samples
    uint32_t after;                  // every later sample
    std::vector<uint32_t> expected;  // outputs for this block and the two following ones
};

TEST(DecimationFilter, DecimatedStatusKeepsEveryChange) {
    const BlockCase cases[] = {
        {"one-sample pulse", {0x1, 0x1, 0x5, 0x1}, 0x1, {0x5, 0x1, 0x1}},
        {"lasting change", {0x1, 0x3, 0x3, 0x3}, 0x3, {0x3, 0x3, 0x3}},
        {"pulse at the block end", {0x1, 0x1, 0x1, 0x9}, 0x1, {0x9, 0x1, 0x1}},
        {"two free-gate markers merge into 12",
         {0x1, kGateOpen | 0x1, kGateClose | 0x1, 0x1},
         0x1,
         {0xF0C00001, 0x1, 0x1}},
        // A marker on the very first sample survives the seeding.
        {"resume then pause gives 3",
         {kResume | 0x1, 0x1, kPause | 0x1, 0x1},
         0x1,
         {0xF3000001, 0x1, 0x1}},
        {"pause then resume also merges into 3",
         {kPause | 0x1, kResume | 0x1, 0x1, 0x1},
         0x1,
         {0xF3000001, 0x1, 0x1}},
        {"trigger", {0x1, 0x1, 0x1, kTrigger | 0x1}, 0x1, {0xF4000001, 0x1, 0x1}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int factor = 4;
        const int half = 16 * factor;
        Stream status(half + 4 * factor, static_cast<int32_t>(c.after));
        std::copy(c.block.begin(), c.block.end(), status.begin());
        DecimationFilter f;
        f.Design(factor, factor, 1);
        const auto out = RunCycles(f, {status}, {static_cast<int>(status.size())});
        ASSERT_EQ(out[0].size(), status.size() / factor);
        // The first 16 outputs are the seeded history; blocks are D samples
        // ending half a filter before the output instant.
        const size_t first = half / factor + 1;
        ASSERT_GE(out[0].size(), first + 3);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<uint32_t>(out[0][first + i]), c.expected[i]) << i;
        }
    }
}

TEST(DecimationFilter, LastStatusOutlivesTheFilter) {
    {
        DecimationFilter f;
        f.Design(2, 2, 1);
        RunCycles(f, {Stream(100, 0x0A0A)}, {100});
    }
    EXPECT_EQ(DecimationFilter::LastStatus(), 0x0A0Au);
    DecimationFilter g;
    g.Design(2, 2, 1);
    EXPECT_EQ(DecimationFilter::LastStatus(), 0x0A0Au);
    // The first block of the new run is compared with what the last one delivered.
    const auto out = RunCycles(g, {Stream(4, 0x0A0B)}, {4});
    EXPECT_EQ(out[0].front(), 0x0A0B);
}

TEST(DecimationFilter, FreeKeepsPositionAndPhaseAndPassesThrough) {
    DecimationFilter f;
    f.Design(4, 1, 2);
    RunCycles(f, {Stream(7, 1), Stream(7, 2)}, {7});
    EXPECT_EQ(f.Position(), 7);
    EXPECT_EQ(f.Phase(), 2);  // 3 + 7 samples: outputs at the 1st and 5th, 2 since
    f.Free();
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(f.Position(), 7);
    EXPECT_EQ(f.Phase(), 2);
    const auto out = RunCycles(f, {Stream{5, 6}, Stream{8, 9}}, {2});
    EXPECT_EQ(out[1], (Stream{8, 9}));
}

TEST(DecimationFilter, ChannelBeyondTheDesignIsRefused) {
    DecimationFilter f;
    f.Design(2, 1, 2);
    EXPECT_THROW(f.BeginChannel(2, false), std::out_of_range);
    EXPECT_THROW(f.BeginChannel(-1, false), std::out_of_range);
    EXPECT_NO_THROW(f.BeginChannel(1, false));
}

}  // namespace
}  // namespace ondrix
