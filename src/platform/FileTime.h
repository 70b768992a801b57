#pragma once

#include <cstdint>
#include <string>

namespace ondrix {

// Times of recording are local wall-clock times counted in 100-ns units since
// 1 January 1601, as if the local time were UTC.
struct LocalTime {
    int year = 1601;
    int month = 1;  // 1 ... 12
    int day = 1;    // 1 ... 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 1;  // 0 = Sunday
};

inline constexpr int64_t kFileTimeTicksPerSecond = 10'000'000;

int64_t LocalFileTimeNow();
// The local file time of an instant of the system clock (seconds and
// nanoseconds since 1970 in UTC), in the machine's time zone.
int64_t LocalFileTimeOf(int64_t epochSeconds, int64_t nanoseconds);
LocalTime FileTimeToLocalTime(int64_t fileTime);
int64_t LocalTimeToFileTime(const LocalTime& time);

}  // namespace ondrix
