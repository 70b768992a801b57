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

std::optional<int64_t> RunClock::SampleAt(double time) const {
    ScopedLock lock(lock_);
    if (!clock_ || !clock_->Anchored() || delivered_ <= 0) return std::nullopt;
    return std::clamp<int64_t>(clock_->IndexAt(time), 0, delivered_ - 1);
}

}  // namespace ondrix
