#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lsl/LslClock.h"
#include "lsl/Outlet.h"
#include "session/MarkerFollower.h"
#include "session/RunClock.h"
#include "support/Eventually.h"

namespace ondrix {
namespace {

using test::Eventually;

struct Placed {
    std::optional<int64_t> sample;
    std::string text;
};

// What the follower hands on, kept for the test; `written` says whether a
// file took it.
class Collector {
  public:
    MarkerFollower::Place Place(bool written) {
        return [this, written](std::optional<int64_t> sample, const std::string& text) {
            std::lock_guard lock(lock_);
            placed_.push_back({sample, text});
            return written && sample.has_value();
        };
    }
    std::vector<Placed> Take() {
        std::lock_guard lock(lock_);
        return placed_;
    }

  private:
    std::mutex lock_;
    std::vector<Placed> placed_;
};

lsl::StreamInfo MarkerStream(const std::string& name, lsl::ChannelFormat format) {
    lsl::StreamInfo info;
    info.name = name;
    info.type = "Markers";
    info.channelCount = 1;
    info.nominalRate = 0;
    info.format = format;
    info.sourceId = name;
    return info;
}

std::string Unique(const char* what) {
    return std::string(what) + std::to_string(::getpid());
}

// A marker stream of this process followed through `clock`, subscribed.
struct Followed {
    std::unique_ptr<lsl::Outlet> outlet;
    Collector collector;
    std::unique_ptr<MarkerFollower> follower;
};

void Follow(const std::string& name, lsl::ChannelFormat format, const RunClock& clock,
            Followed& out) {
    std::string error;
    out.outlet = lsl::Outlet::Open(MarkerStream(name, format), {}, error);
    ASSERT_TRUE(out.outlet) << error;
    out.follower =
        MarkerFollower::Open("name='" + name + "'", {}, clock, out.collector.Place(true), error);
    ASSERT_TRUE(out.follower) << error;
    ASSERT_TRUE(Eventually([&] { return out.outlet->Subscribers() > 0; }));
}

// Each marker lands on the run's sample acquired at its timestamp: string
// and integer markers alike; one from before the run in no sample (counted,
// not written), one a moment before it on the first; one whose sample is
// still to come waits for it, and the ones after it wait behind it.
TEST(MarkerFollower, PlacesEachMarkerAtTheSampleAcquiredAtItsTime) {
    // Slow enough that the time correction between two inlets on one host
    // (a fraction of a millisecond) cannot move a marker to the next sample.
    constexpr double kRate = 100;
    const double t0 = lsl::LslClock();

    for (const lsl::ChannelFormat format :
         {lsl::ChannelFormat::String, lsl::ChannelFormat::Int32}) {
        const bool text = format == lsl::ChannelFormat::String;
        const std::string name = Unique(text ? "FollowText" : "FollowInt");
        RunClock clock;
        clock.Start(kRate);
        // Samples [0, 500) read, the newest at t0 + 4.99.
        clock.Observe(500, t0 + 4.99);
        Followed followed;
        ASSERT_NO_FATAL_FAILURE(Follow(name, format, clock, followed));
        lsl::Outlet* outlet = followed.outlet.get();
        Collector& collector = followed.collector;
        MarkerFollower* follower = followed.follower.get();

        const struct {
            double at;  // seconds after t0
            std::optional<int64_t> sample;
        } cases[] = {{0.0, 0},     {1.234, 123},          {1.236, 124}, {-3.0, std::nullopt},
                     {-0.0005, 0}, {-0.01, std::nullopt}, {9.0, 900},   {2.0, 200}};
        int i = 0;
        for (const auto& c : cases) {
            if (text) {
                ASSERT_TRUE(outlet->PushMarker("m" + std::to_string(i), t0 + c.at));
            } else {
                ASSERT_TRUE(outlet->PushMarker(int32_t{100 + i}, t0 + c.at));
            }
            ++i;
        }
        ASSERT_TRUE(Eventually([&] { return follower->Snapshot().received == 8; }));
        follower->TakeNow();
        ASSERT_EQ(collector.Take().size(), 6u);
        // The cycle that reads the sample at 9 s.
        clock.Observe(1000, t0 + 9.99);
        ASSERT_TRUE(Eventually([&] { return collector.Take().size() >= std::size(cases); }));
        const std::vector<Placed> placed = collector.Take();
        ASSERT_EQ(placed.size(), std::size(cases));
        for (std::size_t k = 0; k < placed.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(placed[k].sample, cases[k].sample);
            EXPECT_EQ(placed[k].text, text ? "m" + std::to_string(k) : std::to_string(100 + k));
        }
        const MarkerFollower::State state = follower->Snapshot();
        EXPECT_TRUE(state.connected);
        EXPECT_EQ(state.stream, name);
        EXPECT_EQ(state.received, 8);
        EXPECT_EQ(state.written, 6);
    }
}

// Without a run, a marker has no sample: it is handed on and counted, not
// written.
TEST(MarkerFollower, CountsMarkersThatArriveWithoutARun) {
    RunClock clock;
    Followed followed;
    ASSERT_NO_FATAL_FAILURE(
        Follow(Unique("FollowIdle"), lsl::ChannelFormat::String, clock, followed));
    ASSERT_TRUE(followed.outlet->PushMarker("idle", lsl::LslClock()));
    ASSERT_TRUE(Eventually([&] { return !followed.collector.Take().empty(); }));
    EXPECT_FALSE(followed.collector.Take()[0].sample.has_value());
    EXPECT_EQ(followed.follower->Snapshot().received, 1);
    EXPECT_EQ(followed.follower->Snapshot().written, 0);
}

TEST(MarkerFollower, RefusesAQueryOutletsCannotMatch) {
    RunClock clock;
    Collector collector;
    std::string error;
    EXPECT_FALSE(MarkerFollower::Open("name='unclosed", {}, clock, collector.Place(true), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ondrix
