#pragma once

// The latch behind the slow-disk test doubles: the `holdAt`-th call of an
// operation (from 1) waits until the test lets it go. Any thread may call
// any of it.

#include <condition_variable>
#include <mutex>

namespace ondrix::test {

class HoldLatch {
  public:
    explicit HoldLatch(int holdAt) : holdAt_(holdAt) {}

    // Called by the operation before it runs; waits when it is the held one.
    void Pass() {
        std::unique_lock lock(mutex_);
        if (++calls_ != holdAt_) return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    // Returns once a caller waits in the held operation.
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    // True while a caller waits in the held operation.
    bool Held() {
        std::lock_guard lock(mutex_);
        return held_ && !released_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    const int holdAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool held_ = false;
    bool released_ = false;
};

}  // namespace ondrix::test
