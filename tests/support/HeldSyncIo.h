#pragma once

// A disk that takes its time: the system's file operations, but one sync
// waits on a latch until the test lets it go.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "recording/RecordFileIo.h"
#include "recording/SystemRecordFileIo.h"

namespace ondrix::test {

// The system's file operations, but the `holdAt`-th sync (from 1) waits
// until Release().
class HeldSyncIo : public RecordFileIo {
  public:
    explicit HeldSyncIo(int holdAt) : holdAt_(holdAt) {}

    bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) override {
        return system_.WriteAt(fd, data, size, offset);
    }
    bool Truncate(int fd, int64_t size) override { return system_.Truncate(fd, size); }
    bool Sync(int fd) override {
        {
            std::unique_lock lock(mutex_);
            if (++syncs_ == holdAt_) {
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
        }
        return system_.Sync(fd);
    }
    Reopened Reopen(int fd, const std::string& path) override { return system_.Reopen(fd, path); }
    bool Close(int fd) override { return system_.Close(fd); }

    // Returns once the writer waits in the held sync.
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    // True while the writer waits in the held sync.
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
    SystemRecordFileIo system_;
    const int holdAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int syncs_ = 0;
    bool held_ = false;
    bool released_ = false;
};

// Releases the writer when a test ends early, before the file waits for it.
struct ReleaseAtEnd {
    HeldSyncIo& io;
    ~ReleaseAtEnd() { io.Release(); }
};

}  // namespace ondrix::test
