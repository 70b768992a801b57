#pragma once

#include <chrono>
#include <mutex>

namespace ondrix {

// A lock that spins briefly before it blocks, for the short sections of the
// acquisition path. It is recursive: the owner may take it again (Go stops
// acquisition while it already holds the cycle lock).
// Lock order: CycleLock -> DataLock -> ViewListLock -> the BdfFile lock -> a view lock.
class CriticalSection {
  public:
    static constexpr int kSpinCount = 1024;

    void Lock();     // try up to kSpinCount times, then wait
    bool TryLock();  // one attempt
    // Tries until the timeout ends; false when it never got the lock.
    bool TryLockFor(std::chrono::milliseconds timeout);
    void Unlock();

    // BasicLockable, so std::lock_guard and std::unique_lock work.
    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

  private:
    std::recursive_timed_mutex mutex_;
};

}  // namespace ondrix
