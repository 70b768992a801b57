#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lsl/SampleClock.h"

namespace ondrix::lsl {
namespace {

constexpr double kRate = 512.0;
constexpr int kPerCycle = 32;  // samples each cycle reads
constexpr double kStart = 1000.0;

// A fixed sequence in [0, 1): the cycle's scheduling jitter, the same on
// every run.
double Jitter(int cycle) {
    uint32_t x = static_cast<uint32_t>(cycle) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<double>(x % 10000) / 10000.0;
}

// Host time at which the cycle that read samples [0, count) ran: the
// newest sample's true time plus a latency that jitters.
struct Host {
    double drift = 0.0;    // host seconds per amplifier second, minus one
    double latency = 0.0;  // fixed part, seconds
    double jitter = 0.0;   // range of the random part, seconds
    double TrueTime(int64_t index) const {
        return kStart + static_cast<double>(index) / kRate * (1.0 + drift);
    }
    double CycleTime(int64_t count, int cycle) const {
        return TrueTime(count - 1) + latency + jitter * Jitter(cycle);
    }
};

TEST(SampleClock, StampsNothingBeforeTheFirstCycleAndAnchorsOnIt) {
    SampleClock clock(kRate);
    EXPECT_FALSE(clock.Anchored());
    EXPECT_EQ(clock.Stamp(0), 0.0);
    clock.Observe(kPerCycle, 50.0);
    EXPECT_TRUE(clock.Anchored());
    // The newest sample read is taken as acquired at the cycle's time, the
    // ones before it a sample period apart.
    EXPECT_DOUBLE_EQ(clock.TimeOf(kPerCycle - 1), 50.0);
    EXPECT_DOUBLE_EQ(clock.TimeOf(0), 50.0 - (kPerCycle - 1) / kRate);
}

TEST(SampleClock, IgnoresCyclesThatReadNothingOrCarryNoTime) {
    SampleClock clock(kRate);
    clock.Observe(0, 50.0);
    clock.Observe(kPerCycle, NAN);
    EXPECT_FALSE(clock.Anchored());
    EXPECT_EQ(clock.IndexAt(50.0), 0);
}

// Times far from the run, or not times at all, give an index and no fault.
TEST(SampleClock, IndexAtHoldsAnyTimeToAnIndex) {
    SampleClock clock(kRate);
    clock.Observe(kPerCycle, 50.0);
    EXPECT_EQ(clock.IndexAt(NAN), 0);
    EXPECT_LT(clock.IndexAt(-1e300), 0);
    EXPECT_GT(clock.IndexAt(1e300), 0);
    EXPECT_EQ(clock.IndexAt(50.0 - kPerCycle / kRate), -1);
}

struct FollowCase {
    const char* name;
    Host host;
    int cycles;
    double tolerance;  // seconds, against the true time plus the mean latency
};

class SampleClockFollows : public ::testing::TestWithParam<FollowCase> {};

TEST_P(SampleClockFollows, TheAcquisitionTimeAfterSettling) {
    const FollowCase& c = GetParam();
    SampleClock clock(kRate);
    int64_t count = 0;
    double worstRaw = 0.0;
    const double meanLatency = c.host.latency + c.host.jitter / 2;
    double previous = 0.0;
    for (int cycle = 0; cycle < c.cycles; ++cycle) {
        count += kPerCycle;
        const double host = c.host.CycleTime(count, cycle);
        clock.Observe(count, host);
        // However the cycles jitter, a receiver sees the samples a period
        // apart within 0.05 ms, across the cycles too.
        for (int64_t k = count - kPerCycle; k < count; ++k) {
            const double stamp = clock.Stamp(k);
            if (k > 0) {
                ASSERT_NEAR(stamp - previous, 1.0 / kRate, 5e-5 + 1e-9)
                    << c.name << " sample " << k;
            }
            previous = stamp;
        }
        if (cycle >= c.cycles - 50) {
            const double expected = c.host.TrueTime(count - 1) + meanLatency;
            EXPECT_NEAR(clock.TimeOf(count - 1), expected, c.tolerance)
                << c.name << " cycle " << cycle;
            // An event's time finds its sample again, whatever the drift.
            for (int64_t k : {count - 1, count - kPerCycle, int64_t{0}}) {
                EXPECT_EQ(clock.IndexAt(clock.TimeOf(k)), k) << c.name << " cycle " << cycle;
                EXPECT_EQ(clock.IndexAt(clock.TimeOf(k) + 0.4 / kRate), k) << c.name;
            }
            worstRaw = std::max(worstRaw, std::fabs(host - expected));
        }
    }
    // Smoothing: the mapping sits closer to the truth than single cycles do.
    if (c.host.jitter > 0) {
        EXPECT_LT(c.tolerance, worstRaw) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SampleClockFollows,
    ::testing::Values(FollowCase{"steady", {0.0, 0.002, 0.0}, 100, 1e-9},
                      FollowCase{"jitter", {0.0, 0.001, 0.010}, 400, 0.0025},
                      FollowCase{"fast host", {1e-4, 0.001, 0.010}, 4000, 0.003},
                      FollowCase{"slow host", {-1e-4, 0.001, 0.010}, 4000, 0.003}),
    [](const auto& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

struct StepCase {
    const char* name;
    int64_t countAfter;  // samples read by the cycle after the step
    double hostAfter;
};

class SampleClockSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(SampleClockSteps, AnchorsAfreshOnAJumpOrARestart) {
    const StepCase& c = GetParam();
    SampleClock clock(kRate);
    const Host host{0.0, 0.001, 0.004};
    int64_t count = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        count += kPerCycle;
        clock.Observe(count, host.CycleTime(count, cycle));
    }
    clock.Observe(c.countAfter, c.hostAfter);
    EXPECT_DOUBLE_EQ(clock.TimeOf(c.countAfter - 1), c.hostAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SampleClockSteps,
                         ::testing::Values(
                             // The host clock jumps ahead, or the cycles stalled.
                             StepCase{"forward", 101 * kPerCycle, kStart + 30.0},
                             // Samples keep coming but the host time went back.
                             StepCase{"backward", 101 * kPerCycle, kStart - 30.0},
                             // The amplifier started counting again (a new run).
                             StepCase{"restart", kPerCycle, kStart + 40.0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SampleClock, StampsNeverGoBackwards) {
    SampleClock clock(kRate);
    const Host host{0.0, 0.001, 0.020};
    int64_t count = 0;
    int64_t stamped = 0;
    double last = -1.0;
    for (int cycle = 0; cycle < 300; ++cycle) {
        count += kPerCycle;
        // A late cycle, then an early one: the mapping moves back between
        // them, the stamps must not.
        const double early = cycle % 7 == 0 ? -0.015 : 0.0;
        clock.Observe(count, host.CycleTime(count, cycle) + early);
        for (; stamped < count; ++stamped) {
            const double stamp = clock.Stamp(stamped);
            ASSERT_GE(stamp, last) << "sample " << stamped;
            last = stamp;
        }
    }
}

}  // namespace
}  // namespace ondrix::lsl
