#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ondrix {

// Calls a callback every period on a thread of its own, sleeping to absolute
// deadlines so the pace does not drift. A callback that overruns is not
// queued up: the next call comes at the next deadline still ahead.
class PeriodicTimer {
public:
    PeriodicTimer() = default;
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Replaces a running timer. The resolution is the accuracy asked for;
    // steady_clock deadlines are finer, so it is kept only for reference.
    void Start(std::chrono::milliseconds period, std::chrono::milliseconds resolution,
               std::function<void()> callback);
    // Stops and waits for a callback in progress, unless called from the
    // callback itself, in which case the thread ends after it returns.
    void Stop();
    bool Active() const { return active_; }
    std::chrono::milliseconds Period() const { return period_; }

private:
    void Run(std::chrono::milliseconds period);

    std::function<void()> callback_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::atomic<bool> active_{false};
    std::chrono::milliseconds period_{0};
};

}  // namespace ondrix
