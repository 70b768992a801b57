/*
 * Converts between Unix clock time, broken-down local time, and local file time (100-ns ticks
 * since 1601 with local time treated as UTC). LocalFileTimeOf takes the zone from localtime_r and
 * then counts with the day-number helpers, which need no time zone.
 */
#include "platform/FileTime.h"

#include <time.h>

namespace ondrix {

namespace {

constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kTicksPerDay = 86'400 * kFileTimeTicksPerSecond;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// A positive day count, so that adding it shifts a 1970-based day number to a 1601-based one.
const int64_t kDays1601To1970 = -DaysFromCivil(1601, 1, 1);

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds toward minus infinity, unlike '/'. For example, FloorDiv(-1, 10) is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

int64_t LocalFileTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The clock's return value is not checked, so a failure leaves `now` zero.
    return LocalFileTimeOf(now.tv_sec, now.tv_nsec);
}

int64_t LocalFileTimeOf(int64_t epochSeconds, int64_t nanoseconds) {
    const auto seconds = static_cast<time_t>(epochSeconds);
    tm local{};
    localtime_r(&seconds, &local);
    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // Keep the full resolution of the clock, not just milliseconds.
    return LocalTimeToFileTime(t) + nanoseconds / 100;
}

LocalTime FileTimeToLocalTime(int64_t fileTime) {
    // Flooring keeps `rest` in [0, kTicksPerDay) even for times before 1601, so the hour, minute
    // and second fields never go negative.
    const int64_t days = FloorDiv(fileTime, kTicksPerDay);
    int64_t rest = fileTime - days * kTicksPerDay;
    LocalTime t;
    CivilFromDays(days - kDays1601To1970, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / (3600 * kFileTimeTicksPerSecond));
    rest %= 3600 * kFileTimeTicksPerSecond;
    t.minute = static_cast<int>(rest / (60 * kFileTimeTicksPerSecond));
    rest %= 60 * kFileTimeTicksPerSecond;
    t.second = static_cast<int>(rest / kFileTimeTicksPerSecond);
    rest %= kFileTimeTicksPerSecond;
    t.millisecond = static_cast<int>(rest / kTicksPerMillisecond);
    // 1601-01-01 was a Monday.
    t.dayOfWeek = static_cast<int>((days % 7 + 8) % 7);
    return t;
}

int64_t LocalTimeToFileTime(const LocalTime& time) {
    // The fields are summed linearly without range checks, so out-of-range values carry over. For
    // example, second = 60 gives the first second of the next minute.
    const int64_t days = DaysFromCivil(time.year, time.month, time.day) + kDays1601To1970;
    const int64_t seconds =
        days * 86'400 + time.hour * int64_t{3600} + time.minute * int64_t{60} + time.second;
    return seconds * kFileTimeTicksPerSecond + time.millisecond * kTicksPerMillisecond;
}

}  // namespace ondrix
