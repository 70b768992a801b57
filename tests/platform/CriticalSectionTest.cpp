/*
 * Checks CriticalSection as a recursive lock: its owner may take it again, and other threads are
 * shut out until the last release. It also checks that TryLockFor both times out and succeeds once
 * the holder lets go, and that two threads counting under the lock lose no increments. Probes run
 * through std::async so each attempt comes from a thread other than the owner.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "platform/CriticalSection.h"

namespace ondrix {
namespace {

// Releases right after a successful try so the probe never leaves the lock held.
bool TryFromOtherThread(CriticalSection& cs) {
    return std::async(std::launch::async,
                      [&] {
                          const bool got = cs.TryLock();
                          if (got) cs.Unlock();
                          return got;
                      })
        .get();
}

// Clang's lock analysis knows no recursive lock: it stays out of this one.
void TakeAgainAndRelease(CriticalSection& cs) NO_THREAD_SAFETY_ANALYSIS {
    cs.Lock();
    cs.Lock();  // Go stops acquisition while holding the cycle lock
    // A successful TryLock by the owner is a third hold, so three Unlocks are needed before
    // another thread gets in.
    EXPECT_TRUE(cs.TryLock());
    EXPECT_FALSE(TryFromOtherThread(cs));
    cs.Unlock();
    cs.Unlock();
    EXPECT_FALSE(TryFromOtherThread(cs));
    cs.Unlock();
    EXPECT_TRUE(TryFromOtherThread(cs));
}

TEST(CriticalSectionTest, OwnerMayTakeItAgainAndOthersWaitForTheLastRelease) {
    CriticalSection cs;
    TakeAgainAndRelease(cs);
}

TEST(CriticalSectionTest, TryLockForGivesUpOrGetsTheLockWhenReleased) {
    CriticalSection cs;
    std::promise<void> held, release;
    std::thread owner([&] {
        std::lock_guard guard(cs);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_FALSE(cs.TryLockFor(std::chrono::milliseconds(20)));

    auto waiter = std::async(std::launch::async, [&] {
        const bool got = cs.TryLockFor(std::chrono::seconds(30));
        if (got) cs.Unlock();
        return got;
    });
    release.set_value();
    EXPECT_TRUE(waiter.get());
    owner.join();
}

TEST(CriticalSectionTest, ExcludesConcurrentWriters) {
    CriticalSection cs;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            std::lock_guard guard(cs);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}

}  // namespace
}  // namespace ondrix
