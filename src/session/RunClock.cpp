#include "session/RunClock.h"

#include <algorithm>

namespace ondrix {

void RunClock::Start(double rate) {
    ScopedLock lock(lock_);
    clock_.emplace(rate);
    delivered_ = 0;
}

void RunClock::End() {
    ScopedLock lock(lock_);
    clock_.reset();
    delivered_ = 0;
}

void RunClock::Observe(int64_t delivered, double hostTime) {
    ScopedLock lock(lock_);
    if (!clock_) return;
    clock_->Observe(delivered, hostTime);
    delivered_ = std::max(delivered_, delivered);
}

RunClock::Place RunClock::Locate(double time) const {
    ScopedLock lock(lock_);
    if (!clock_) return {};
    if (!clock_->Anchored() || delivered_ <= 0) return {Place::Kind::NotYet, 0};
    const int64_t sample = clock_->IndexAt(time);
    if (sample >= delivered_) return {Place::Kind::NotYet, 0};
    if (sample < 0 && time < clock_->TimeOf(0) - kEarlyTolerance) return {Place::Kind::Before, 0};
    return {Place::Kind::At, std::max<int64_t>(sample, 0)};
}

}  // namespace ondrix
