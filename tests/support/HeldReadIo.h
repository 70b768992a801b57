#pragma once

// A disk that takes its time to read: the system's reads, but one read
// waits on a latch until the test lets it go.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "recording/RecordReadIo.h"

namespace ondrix::test {

// The system's reads, but the `holdAt`-th read (from 1) waits until
// Release(). Any thread may call any of it.
class HeldReadIo : public RecordReadIo {
  public:
    explicit HeldReadIo(int holdAt) : holdAt_(holdAt) {}

    int64_t ReadAt(int fd, void* data, std::size_t size, int64_t offset) override {
        {
            std::unique_lock lock(mutex_);
            if (++reads_ == holdAt_) {
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
        }
        return RecordReadIo::System().ReadAt(fd, data, size, offset);
    }

    // Returns once a reader waits in the held read.
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    // True while a reader waits in the held read.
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
    int reads_ = 0;
    bool held_ = false;
    bool released_ = false;
};

// Lets the held read go and waits for its reader when a test ends early.
struct ReleaseAndJoin {
    HeldReadIo& io;
    std::thread& reader;
    ~ReleaseAndJoin() {
        io.Release();
        if (reader.joinable()) reader.join();
    }
};

}  // namespace ondrix::test
