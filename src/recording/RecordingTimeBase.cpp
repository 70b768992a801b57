/*
 * Turns status-sample indices of one recording into times. Reset starts a recording at a rate and
 * FixFirst pins the first recorded sample. Ticks converts an index to 100 ns ticks with floor
 * rounding. Seconds, TicksFromFirst and FirstSampleFileTime all measure from the pinned sample,
 * and the first two give 0 until it is fixed.
 */
#include "recording/RecordingTimeBase.h"

#include <cstdio>

#include "platform/FileTime.h"

namespace ondrix {

namespace {

// Division rounding toward minus infinity; pre-trigger data can reach back
// before sample 0, so indices may be negative.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Truncation is pushed down when signs differ and there is a remainder: -7 / 2 is -3,
    // corrected to -4.
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

int64_t FloorMod(int64_t a, int64_t b) {
    // FloorMod(-7, 2) = -7 - (-8) = 1, never negative for a positive divisor.
    return a - FloorDiv(a, b) * b;
}

}  // namespace

void RecordingTimeBase::Reset(uint32_t statusRate) {
    rate = statusRate;
    count = 0;
    first = 0;
    firstFixed = false;
}

void RecordingTimeBase::FixFirst(int64_t index) {
    first = index;
    firstFixed = true;
}

// floor(index * 10^7 / rate), split so that long recordings cannot overflow.
int64_t RecordingTimeBase::Ticks(int64_t index) const {
    const int64_t r = rate;
    // Whole seconds times 10^7, plus the remainder's ticks. At rate 2048, index 3000 gives 1 ×
    // 10^7 + 952 × 10^7 / 2048 = 14648437.
    return FloorDiv(index, r) * kFileTimeTicksPerSecond +
           FloorMod(index, r) * kFileTimeTicksPerSecond / r;
}

double RecordingTimeBase::Seconds(int64_t index) const {
    if (!firstFixed || startTime == 0 || rate == 0) return 0.0;
    // Differences are floored to whole milliseconds, so -0.5 ms becomes -1 ms.
    const int64_t milliseconds = FloorDiv(Ticks(index) - Ticks(first), 10'000);
    return static_cast<double>(milliseconds) / 1000.0;
}

int64_t RecordingTimeBase::TicksFromFirst(int64_t index) const {
    if (!firstFixed || rate == 0) return 0;
    return Ticks(index - first);
}

int64_t RecordingTimeBase::FirstSampleFileTime() const {
    if (rate == 0) return startTime;
    return startTime + Ticks(first);
}

std::string RecordingTimeBase::FirstSampleTimeOfDay() const {
    const LocalTime local = FileTimeToLocalTime(FirstSampleFileTime());
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", local.hour, local.minute, local.second);
    return text;
}

}  // namespace ondrix
