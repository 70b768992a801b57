#pragma once

#include <chrono>
#include <mutex>

#include "platform/ThreadAnnotations.h"

namespace ondrix {

// A lock that spins briefly before it blocks, for the short sections of the
// acquisition path. It is recursive: the owner may take it again (Go stops
// acquisition while it already holds the cycle lock).
// Lock order: CycleLock -> DataLock -> ViewListLock -> the BdfFile lock -> a view lock.
// Any thread may take it.
class CAPABILITY("mutex") CriticalSection {
  public:
    static constexpr int kSpinCount = 1024;

    void Lock() ACQUIRE();             // try up to kSpinCount times, then wait
    bool TryLock() TRY_ACQUIRE(true);  // one attempt
    // Tries until the timeout ends; false when it never got the lock.
    bool TryLockFor(std::chrono::milliseconds timeout) TRY_ACQUIRE(true);
    void Unlock() RELEASE();
    // Tells the analysis that the caller holds the lock where it cannot see
    // it taken (through a std::unique_lock); checks nothing at run time.
    void AssertHeld() const ASSERT_CAPABILITY(this) {}

    // BasicLockable, so std::lock_guard and std::unique_lock work (the
    // analysis sees through neither: ScopedLock below is the one it follows).
    void lock() ACQUIRE() { Lock(); }
    bool try_lock() TRY_ACQUIRE(true) { return TryLock(); }
    void unlock() RELEASE() { Unlock(); }

  private:
    std::recursive_timed_mutex mutex_;
};

// Holds a CriticalSection for its scope, seen by the thread-safety analysis
// (std::lock_guard is not annotated in the standard library).
class SCOPED_CAPABILITY ScopedLock {
  public:
    explicit ScopedLock(CriticalSection& section) ACQUIRE(section) : section_(section) {
        section_.Lock();
    }
    // Takes over a lock the caller already holds.
    ScopedLock(CriticalSection& section, std::adopt_lock_t) REQUIRES(section) : section_(section) {}
    ~ScopedLock() RELEASE() { section_.Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

  private:
    CriticalSection& section_;
};

}  // namespace ondrix
