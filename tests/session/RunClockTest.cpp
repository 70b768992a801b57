// Where an event at a host time belongs in the run, now or once a cycle has
// read its sample: the run's clock as markers and annotations use it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "session/RunClock.h"

namespace ondrix::test {
namespace {

using Kind = RunClock::Place::Kind;
constexpr double kRate = 1000.0;
constexpr double kT0 = 50.0;  // run sample n acquired at kT0 + n / kRate

// A run whose cycles have read samples [0, read), each at the time its
// newest sample was acquired.
void Feed(RunClock& clock, int64_t read) {
    clock.Start(kRate);
    for (int64_t count = 100; count <= read; count += 100) {
        clock.Observe(count, kT0 + static_cast<double>(count - 1) / kRate);
    }
}

TEST(RunClock, PlacesAnEventAtTheSampleAcquiredThen) {
    struct Case {
        double time;
        Kind kind;
        int64_t sample;
    };
    const Case cases[] = {
        {kT0 + 0.0102, Kind::At, 10},     // read
        {kT0 + 0.2991, Kind::At, 299},    // the newest read
        {kT0 + 0.3001, Kind::NotYet, 0},  // acquired, not read yet
        {kT0 - 0.0007, Kind::At, 0},      // a little before the first
        {kT0 - 0.5, Kind::Before, 0},     // before the run
    };
    RunClock clock;
    Feed(clock, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time - kT0);
        const RunClock::Place at = clock.Locate(c.time);
        EXPECT_EQ(at.kind, c.kind);
        EXPECT_EQ(at.sample, c.sample);
        // Nothing to wait for: the same at once.
        EXPECT_EQ(clock.LocateWaiting(c.time, std::chrono::milliseconds(0)).kind,
                  c.kind == Kind::NotYet ? Kind::NotYet : c.kind);
    }
    clock.End();
    EXPECT_EQ(clock.Locate(kT0).kind, Kind::NoRun);
}

// A run whose first cycle came late: the mapping, which moves slowly, puts
// every sample later than it was, yet an event is never placed before a
// sample a cycle had read by its time.
TEST(RunClock, NeverPlacesBeforeWhatWasReadByThen) {
    RunClock clock;
    clock.Start(kRate);
    clock.Observe(100, kT0 + 0.099 + 0.2);
    clock.Observe(200, kT0 + 0.199);
    clock.Observe(300, kT0 + 0.299);
    const struct {
        double time;
        int64_t sample;
    } cases[] = {{kT0 + 0.1995, 199}, {kT0 + 0.2995, 299}};
    for (const auto& c : cases) {
        const RunClock::Place at = clock.Locate(c.time);
        EXPECT_EQ(at.kind, Kind::At);
        EXPECT_EQ(at.sample, c.sample);
    }
}

// A waiter is woken by the cycle that reads its sample, and by the run's end.
TEST(RunClock, AWaiterTakesTheSampleOnceACycleReadsIt) {
    constexpr auto kBound = std::chrono::seconds(20);  // never reached
    const double time = kT0 + 0.3503;                  // sample 350
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends);
        RunClock clock;
        Feed(clock, 300);
        auto waiter =
            std::async(std::launch::async, [&] { return clock.LocateWaiting(time, kBound); });
        // Whether the waiter looks before or after this, it ends with it.
        if (ends) {
            clock.End();
        } else {
            clock.Observe(400, kT0 + 0.399);
        }
        const RunClock::Place at = waiter.get();
        EXPECT_EQ(at.kind, ends ? Kind::NoRun : Kind::At);
        if (!ends) {
            EXPECT_EQ(at.sample, 350);
        }
    }
}

}  // namespace
}  // namespace ondrix::test
