#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/StatusEvents.h"
#include "platform/FileTime.h"
#include "recording/RecordingTimeBase.h"

namespace ondrix {
namespace {

struct EdgeStep {
    uint32_t word;
    uint32_t set;
    uint32_t clr;
};

TEST(StatusEvents, EdgesAgainstThePreviousSample) {
    const std::vector<EdgeStep> steps = {
        // The first sample after start compares with 0: every high input is set.
        {0x0009, 0x0009, 0x0000},
        {0x0009, 0x0000, 0x0000},
        {0x0008, 0x0000, 0x0001},
        // Input 0 rising and input 3 falling.
        {0x0001, 0x0001, 0x0008},
        // Markers and bits 16-19 are never inputs.
        {0xF4F30003, 0x0002, 0x0000},
        {0xF0800000, 0x0000, 0x0003},
        {0xFFFF, 0xFFFF, 0x0000},
        {0x0000, 0x0000, 0xFFFF},
    };
    StatusEvents events;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const StatusEdges edges = events.Next(steps[i].word);
        EXPECT_EQ(edges.set, steps[i].set);
        EXPECT_EQ(edges.clr, steps[i].clr);
        EXPECT_EQ(events.Previous(), steps[i].word & 0xFFFF);
    }
}

constexpr int64_t kSomeMorning = 133'520'000'000'000'000;  // a plain 2024 date

struct SecondsCase {
    const char* name;
    uint32_t rate;
    int64_t first;
    int64_t index;
    double seconds;
};

TEST(RecordingTimeBase, SecondsAreWholeMillisecondsSinceTheFirstRecordedSample) {
    const std::vector<SecondsCase> cases = {
        {"first sample", 2048, 100, 100, 0.0},
        {"2.5 s later", 2048, 0, 5120, 2.5},
        // 409 samples at 2048 Hz are 199.7 ms; the result depends on where
        // the millisecond boundaries fall.
        {"pre-trigger from 0", 2048, 0, 409, 0.199},
        {"pre-trigger from 1", 2048, 1, 410, 0.199},
        {"pre-trigger across a boundary", 2048, 0, 410, 0.2},
        // Pre-trigger data may start before the first recorded sample.
        {"before the first sample", 2048, 409, 0, -0.2},
        {"negative first sample", 2048, -409, 0, 0.199},
        // Two years at 16 kHz; i * 10^7 alone would not fit 64 bits.
        {"long recording", 16384, 0, int64_t{16384} * 63'072'000, 63'072'000.0},
    };
    for (const SecondsCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTimeBase time;
        time.SetStartTime(kSomeMorning);
        time.Reset(c.rate);
        time.FixFirst(c.first);
        EXPECT_DOUBLE_EQ(time.Seconds(c.index), c.seconds);
    }
}

TEST(RecordingTimeBase, SecondsAreZeroUntilEverythingIsKnown) {
    RecordingTimeBase time;
    time.Reset(2048);
    time.FixFirst(0);
    EXPECT_EQ(time.Seconds(5120), 0.0) << "start time not supplied";

    time.SetStartTime(kSomeMorning);
    EXPECT_EQ(time.Seconds(5120), 2.5);

    time.Reset(2048);
    EXPECT_FALSE(time.FirstFixed());
    EXPECT_EQ(time.Seconds(5120), 0.0) << "first sample not fixed";
    EXPECT_EQ(time.StartTime(), kSomeMorning) << "a new recording keeps the acquisition's clock";

    time.Reset(0);
    time.FixFirst(0);
    EXPECT_EQ(time.Seconds(5120), 0.0) << "no rate";
}

TEST(RecordingTimeBase, CounterRestartsWithEachRecording) {
    RecordingTimeBase time;
    time.Reset(2048);
    EXPECT_EQ(time.Advance(), 1);
    EXPECT_EQ(time.Advance(), 2);
    time.Reset(2048);
    EXPECT_EQ(time.Count(), 0);
    EXPECT_EQ(time.Advance(), 1);
}

TEST(RecordingTimeBase, HeaderTimeOfDayOfTheFirstRecordedSample) {
    LocalTime evening;
    evening.year = 2024;
    evening.month = 3;
    evening.day = 5;
    evening.hour = 23;
    evening.minute = 59;
    evening.second = 58;
    evening.dayOfWeek = 2;
    RecordingTimeBase time;
    time.SetStartTime(LocalTimeToFileTime(evening) + 9'999'999);
    time.Reset(2048);

    time.FixFirst(0);
    EXPECT_EQ(time.FirstSampleTimeOfDay(), "23.59.58");
    time.FixFirst(1);  // 488 us later crosses into the next second
    EXPECT_EQ(time.FirstSampleTimeOfDay(), "23.59.59");
    time.FixFirst(4096);  // and two seconds later into the next day
    EXPECT_EQ(time.FirstSampleTimeOfDay(), "00.00.00");
}

}  // namespace
}  // namespace ondrix
