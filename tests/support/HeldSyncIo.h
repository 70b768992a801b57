#pragma once

// A disk that takes its time: the system's file operations, but one sync
// waits on a latch until the test lets it go.

#include <cstddef>
#include <cstdint>
#include <string>

#include "recording/RecordFileIo.h"
#include "recording/SystemRecordFileIo.h"
#include "support/HoldLatch.h"

namespace ondrix::test {

// The system's file operations, but the `holdAt`-th sync (from 1) waits
// until Release().
class HeldSyncIo : public RecordFileIo {
  public:
    explicit HeldSyncIo(int holdAt) : latch_(holdAt) {}

    bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) override {
        return system_.WriteAt(fd, data, size, offset);
    }
    bool Truncate(int fd, int64_t size) override { return system_.Truncate(fd, size); }
    bool Sync(int fd) override {
        latch_.Pass();
        return system_.Sync(fd);
    }
    Reopened Reopen(int fd, const std::string& path) override { return system_.Reopen(fd, path); }
    bool Close(int fd) override { return system_.Close(fd); }

    // Returns once the writer waits in the held sync.
    void WaitHeld() { latch_.WaitHeld(); }
    // True while the writer waits in the held sync.
    bool Held() { return latch_.Held(); }
    void Release() { latch_.Release(); }

  private:
    SystemRecordFileIo system_;
    HoldLatch latch_;
};

// Releases the writer when a test ends early, before the file waits for it.
struct ReleaseAtEnd {
    HeldSyncIo& io;
    ~ReleaseAtEnd() { io.Release(); }
};

}  // namespace ondrix::test
