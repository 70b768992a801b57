#pragma once

// A disk that takes its time to read: the system's reads, but one read
// waits on a latch until the test lets it go.

#include <cstddef>
#include <cstdint>
#include <thread>

#include "bdf/RecordReadIo.h"
#include "support/HoldLatch.h"

namespace ondrix::test {

// The system's reads, but the `holdAt`-th read (from 1) waits until
// Release(). Any thread may call any of it.
class HeldReadIo : public RecordReadIo {
  public:
    explicit HeldReadIo(int holdAt) : latch_(holdAt) {}

    int64_t ReadAt(int fd, void* data, std::size_t size, int64_t offset) override {
        latch_.Pass();
        return RecordReadIo::System().ReadAt(fd, data, size, offset);
    }

    // Returns once a reader waits in the held read.
    void WaitHeld() { latch_.WaitHeld(); }
    // True while a reader waits in the held read.
    bool Held() { return latch_.Held(); }
    void Release() { latch_.Release(); }

  private:
    HoldLatch latch_;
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
