#include <gtest/gtest.h>
#include <time.h>

#include "platform/FileTime.h"

namespace ondrix {
namespace {

void ExpectSame(const LocalTime& a, const LocalTime& b) {
    EXPECT_EQ(a.year, b.year);
    EXPECT_EQ(a.month, b.month);
    EXPECT_EQ(a.day, b.day);
    EXPECT_EQ(a.hour, b.hour);
    EXPECT_EQ(a.minute, b.minute);
    EXPECT_EQ(a.second, b.second);
    EXPECT_EQ(a.millisecond, b.millisecond);
    EXPECT_EQ(a.dayOfWeek, b.dayOfWeek);
}

TEST(FileTimeTest, KnownDatesBothWays) {
    const struct {
        LocalTime time;
        int64_t ticks;
    } cases[] = {
        {{1601, 1, 1, 0, 0, 0, 0, 1}, 0},  // the epoch, a Monday
        {{2024, 1, 5, 10, 20, 30, 456, 5}, 133489236304560000},
        {{2000, 2, 29, 23, 59, 59, 999, 2}, 125963423999990000},  // leap day
        {{1970, 1, 1, 0, 0, 0, 0, 4}, 116444736000000000},
        {{1600, 12, 31, 23, 59, 59, 0, 0}, -10000000},  // before the epoch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(LocalTimeToFileTime(c.time), c.ticks);
        ExpectSame(FileTimeToLocalTime(c.ticks), c.time);
    }
}

TEST(FileTimeTest, RoundTripKeepsMillisecondsAndDropsFinerTicks) {
    for (int64_t ticks = 0; ticks < int64_t{500} * 365 * 86400 * kFileTimeTicksPerSecond;
         ticks += 123456789012345) {
        const int64_t millis = ticks - ticks % 10000;
        EXPECT_EQ(LocalTimeToFileTime(FileTimeToLocalTime(ticks)), millis);
    }
}

TEST(FileTimeTest, NowIsTheLocalWallClock) {
    const time_t before = time(nullptr);
    const LocalTime now = FileTimeToLocalTime(LocalFileTimeNow());
    const time_t after = time(nullptr);
    // Compare with localtime_r at a second either side; a tick of the clock
    // between the calls may leave us at either.
    bool matched = false;
    for (time_t t : {before, after}) {
        tm local{};
        localtime_r(&t, &local);
        matched |= now.year == local.tm_year + 1900 && now.month == local.tm_mon + 1 &&
                   now.day == local.tm_mday && now.hour == local.tm_hour &&
                   now.minute == local.tm_min && now.second == local.tm_sec &&
                   now.dayOfWeek == local.tm_wday;
    }
    EXPECT_TRUE(matched);
}

}  // namespace
}  // namespace ondrix
