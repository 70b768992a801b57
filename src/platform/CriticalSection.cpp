#include "platform/CriticalSection.h"

namespace ondrix {

void CriticalSection::Lock() {
    for (int i = 0; i < kSpinCount; ++i) {
        if (mutex_.try_lock()) return;
    }
    mutex_.lock();
}

bool CriticalSection::TryLock() {
    return mutex_.try_lock();
}

bool CriticalSection::TryLockFor(std::chrono::milliseconds timeout) {
    return mutex_.try_lock_for(timeout);
}

void CriticalSection::Unlock() {
    mutex_.unlock();
}

}  // namespace ondrix
