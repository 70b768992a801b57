/*
 * Tracks the current run's sample clock, the most samples handed out and a ring of the last 64
 * cycles, all under lock_, and answers where an event time falls. Observe feeds it and wakes
 * waiters. Locate maps a time and lifts the result to what a cycle had surely read. LocateWaiting
 * retries Locate after each wake until the sample is handed out or the bound passes.
 */
#include "session/RunClock.h"

#include <algorithm>

namespace ondrix {

void RunClock::Start(double rate) {
    ScopedLock lock(lock_);
    clock_.emplace(rate);
    delivered_ = 0;
    seenCount_ = 0;
}

void RunClock::End() {
    {
        ScopedLock lock(lock_);
        clock_.reset();
        delivered_ = 0;
        seenCount_ = 0;
    }
    Wake();
}

void RunClock::Observe(int64_t delivered, double hostTime) {
    {
        ScopedLock lock(lock_);
        if (!clock_) return;
        clock_->Observe(delivered, hostTime);
        delivered_ = std::max(delivered_, delivered);
        // seenCount_ keeps counting, so the oldest slot is overwritten: after 70 cycles, slots 0
        // to 5 hold cycles 65 to 70.
        seen_[seenCount_++ % kSeen] = {hostTime, delivered_};
    }
    Wake();
}

void RunClock::Wake() {
    // Taken once so that a waiter between its look and its wait is not missed.
    { std::lock_guard wait(waitLock_); }
    moved_.notify_all();
}

RunClock::Place RunClock::LocateWaiting(double time, std::chrono::milliseconds bound) const {
    const auto until = std::chrono::steady_clock::now() + bound;
    std::unique_lock wait(waitLock_);
    Place at = Locate(time);
    while (at.kind == Place::Kind::NotYet) {
        // On timeout one last look decides, and it may still be NotYet.
        if (moved_.wait_until(wait, until) == std::cv_status::timeout) return Locate(time);
        at = Locate(time);
    }
    return at;
}

RunClock::Place RunClock::Locate(double time) const {
    ScopedLock lock(lock_);
    if (!clock_) return {};
    if (!clock_->Anchored() || delivered_ <= 0) return {Place::Kind::NotYet, 0};
    int64_t sample = clock_->IndexAt(time);
    int64_t readBy = 0;  // samples read by `time`
    for (std::size_t i = 0; i < std::min(seenCount_, kSeen); ++i) {
        if (seen_[i].time <= time) readBy = std::max(readBy, seen_[i].delivered);
    }
    // If the mapping says 90 but a cycle by `time` had read 100, sample 99 surely existed, so 99
    // is used.
    sample = std::max(sample, readBy - 1);
    if (sample >= delivered_) return {Place::Kind::NotYet, 0};
    if (sample < 0 && time < clock_->TimeOf(0) - kEarlyTolerance) return {Place::Kind::Before, 0};
    return {Place::Kind::At, std::max<int64_t>(sample, 0)};
}

}  // namespace ondrix
