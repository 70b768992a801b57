#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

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

// Fixed instants, each against the C library's own local time of the same
// second: no second reading of a clock that may have ticked meanwhile.
TEST(FileTimeTest, AnInstantIsItsLocalTimeWithTheClocksFullResolution) {
    const struct {
        int64_t seconds, nanoseconds;
    } instants[] = {
        {0, 0},
        {1704450030, 456789123},  // 2024-01-05 10:20:30 UTC
        {1711846799, 999999999},  // around a spring clock change in Europe
        {1729990800, 1},          // and an autumn one
        {4102444799, 500000000},  // 2099-12-31 23:59:59 UTC
    };
    // The machine's zone, and one with an offset and clock changes of its own
    // (a rule, so no time-zone data is needed).
    const char* saved = getenv("TZ");
    const std::string machineZone = saved != nullptr ? saved : "";
    for (const char* zone : {"", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        for (const auto& at : instants) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(at.seconds));
            if (*zone != 0) setenv("TZ", zone, 1);
            tzset();
            const time_t t = static_cast<time_t>(at.seconds);
            tm local{};
            ASSERT_NE(localtime_r(&t, &local), nullptr);
            const int64_t fileTime = LocalFileTimeOf(at.seconds, at.nanoseconds);
            EXPECT_EQ(fileTime % kFileTimeTicksPerSecond, at.nanoseconds / 100);
            const LocalTime got = FileTimeToLocalTime(fileTime);
            EXPECT_EQ(got.year, local.tm_year + 1900);
            EXPECT_EQ(got.month, local.tm_mon + 1);
            EXPECT_EQ(got.day, local.tm_mday);
            EXPECT_EQ(got.hour, local.tm_hour);
            EXPECT_EQ(got.minute, local.tm_min);
            EXPECT_EQ(got.second, local.tm_sec);
            EXPECT_EQ(got.millisecond, static_cast<int>(at.nanoseconds / 1000000));
            EXPECT_EQ(got.dayOfWeek, local.tm_wday);
        }
    }
    if (saved != nullptr) {
        setenv("TZ", machineZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace ondrix
