#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
    // Each run owns its callback and ends when the generation moves on, so a
    // callback may stop or restart its own timer.
    void Run(std::chrono::milliseconds period, std::function<void()> callback, uint64_t generation);

    std::thread thread_;
    std::thread retired_;  // stopped from its own callback, not joined yet
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    uint64_t generation_ = 0;
    std::atomic<bool> active_{false};
    std::chrono::milliseconds period_{0};
};

}  // namespace ondrix
