#include "platform/CriticalSection.h"

#include <thread>

namespace ondrix {

namespace {

constexpr std::chrono::microseconds kPollPeriod{200};

}  // namespace

void CriticalSection::Lock() {
    for (int i = 0; i < kSpinCount; ++i) {
        if (mutex_.try_lock()) return;
    }
    mutex_.lock();
}

bool CriticalSection::TryLock() {
    return mutex_.try_lock();
}

// Polls rather than waiting in the mutex with a deadline: ThreadSanitizer
// does not see a timed lock taken (pthread_mutex_clocklock) and would take
// its release for a fault.
bool CriticalSection::TryLockFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (mutex_.try_lock()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollPeriod);
    }
}

void CriticalSection::Unlock() {
    mutex_.unlock();
}

}  // namespace ondrix
