#include "lsl/SampleClock.h"

#include <algorithm>
#include <cmath>

namespace ondrix::lsl {

namespace {

// How much of each residual the offset and the slope take: small enough to
// smooth the cycle's scheduling jitter over a few dozen cycles.
constexpr double kAlpha = 1.0 / 16;
constexpr double kBeta = 1.0 / 512;
// The drift two quartz clocks can have; beyond it the slope is noise.
constexpr double kMaxSlope = 1e-3;
// The most a correction may move the next sample against the one before:
// receivers see the spacing stay within a twentieth of a millisecond of the
// period, and the mapping still follows 0.2 ms a second at a 250-ms cycle.
constexpr double kMaxJump = 5e-5;

}  // namespace

SampleClock::SampleClock(double rate, double stepSeconds)
    : rate_(rate > 0 && std::isfinite(rate) ? rate : 1.0),
      step_(stepSeconds > 0 ? stepSeconds : 0.5) {}

void SampleClock::Anchor(int64_t count, double hostTime) {
    // The newest sample read, count - 1, was acquired no later than now.
    offset_ = hostTime - static_cast<double>(count - 1) / rate_;
    slope_ = 0.0;
    lastCount_ = count;
    anchored_ = true;
}

void SampleClock::Observe(int64_t count, double hostTime) {
    if (count <= 0 || !std::isfinite(hostTime)) return;
    if (!anchored_ || count < lastCount_) {
        Anchor(count, hostTime);
        return;
    }
    const double span = static_cast<double>(count - lastCount_) / rate_;
    const double residual = hostTime - TimeOf(count - 1);
    // Samples up to lastCount_ - 1 have been stamped with the mapping so far;
    // the next one follows them.
    const double stamped = TimeOf(lastCount_ - 1);
    if (std::fabs(residual) > step_) {
        Anchor(count, hostTime);
        return;
    }
    offset_ += kAlpha * residual;
    if (span > 0) {
        const double elapsed = static_cast<double>(count - 1) / rate_;
        if (elapsed > 0) slope_ += kBeta * residual / std::max(elapsed, span);
        slope_ = std::clamp(slope_, -kMaxSlope, kMaxSlope);
    }
    const double jump = TimeOf(lastCount_) - (stamped + 1.0 / rate_);
    if (std::fabs(jump) > kMaxJump) offset_ -= jump - std::copysign(kMaxJump, jump);
    lastCount_ = count;
}

double SampleClock::TimeOf(int64_t index) const {
    if (!anchored_) return 0.0;
    const double seconds = static_cast<double>(index) / rate_;
    return offset_ + seconds * (1.0 + slope_);
}

int64_t SampleClock::IndexAt(double time) const {
    if (!anchored_ || !std::isfinite(time)) return 0;
    const double index = (time - offset_) * rate_ / (1.0 + slope_);
    // Far outside any run: held where an int64 still holds it.
    return static_cast<int64_t>(std::llround(std::clamp(index, -9.0e15, 9.0e15)));
}

double SampleClock::Stamp(int64_t index) {
    double stamp = TimeOf(index);
    if (stamped_ && stamp < lastStamp_) stamp = lastStamp_;
    lastStamp_ = stamp;
    stamped_ = anchored_;
    return stamp;
}

}  // namespace ondrix::lsl
