#include "platform/PeriodicTimer.h"

namespace ondrix {

PeriodicTimer::~PeriodicTimer() {
    Stop();
    // Only when destroyed by its own callback.
    if (retired_.joinable()) retired_.detach();
}

void PeriodicTimer::Start(std::chrono::milliseconds period, std::chrono::milliseconds resolution,
                          std::function<void()> callback) {
    (void)resolution;
    Stop();
    if (period <= std::chrono::milliseconds(0) || !callback) return;
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
    ++generation_;
    period_ = period;
    active_ = true;
    thread_ = std::thread(&PeriodicTimer::Run, this, period, std::move(callback), generation_);
}

void PeriodicTimer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        ++generation_;
        active_ = false;
    }
    wake_.notify_all();
    const std::thread::id self = std::this_thread::get_id();
    if (retired_.joinable() && retired_.get_id() != self) retired_.join();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == self) {
        // Called from the callback: the thread sees the new generation and
        // ends once the callback returns; a later Stop or the destructor joins it.
        retired_ = std::move(thread_);
    } else {
        thread_.join();
    }
}

void PeriodicTimer::Run(std::chrono::milliseconds period, std::function<void()> callback,
                        uint64_t generation) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + period;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_until(lock, deadline, [&] { return generation_ != generation; });
        if (generation_ != generation) return;
        lock.unlock();
        callback();
        lock.lock();
        // An overrun is not made up for: go on with the next deadline ahead.
        const Clock::time_point now = Clock::now();
        deadline += period;
        if (deadline <= now) deadline += ((now - deadline) / period + 1) * period;
    }
}

}  // namespace ondrix
