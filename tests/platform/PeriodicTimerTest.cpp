/*
 * Tests a timer that calls its callback repeatedly on a thread other than the caller's. It checks
 * that Stop waits for the last call, that a callback can stop its own timer, and that Start on a
 * running timer replaces the callback. Period reports the first duration given to Start.
 */
#include <gtest/gtest.h>

#include <future>

#include "platform/PeriodicTimer.h"

namespace ondrix {
namespace {

using std::chrono::milliseconds;

TEST(PeriodicTimerTest, CallsRepeatedlyOffTheCallingThreadUntilStopped) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    std::promise<std::thread::id> fifth;
    timer.Start(milliseconds(2), milliseconds(1), [&] {
        // The promise is set only on the fifth call, because setting it a second time would throw.
        if (++calls == 5) fifth.set_value(std::this_thread::get_id());
    });
    EXPECT_TRUE(timer.Active());
    EXPECT_EQ(timer.Period(), milliseconds(2));
    EXPECT_NE(fifth.get_future().get(), std::this_thread::get_id());
    timer.Stop();
    EXPECT_FALSE(timer.Active());
    const int afterStop = calls;
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(calls, afterStop);  // Stop waited for the last call; none came after
}

TEST(PeriodicTimerTest, CallbackMayStopItsOwnTimer) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    std::promise<void> stopped;
    timer.Start(milliseconds(1), milliseconds(1), [&] {
        if (++calls == 3) {
            // Stop called from inside the callback must return rather than wait for the very call
            // it is made from.
            timer.Stop();
            stopped.set_value();
        }
    });
    stopped.get_future().wait();
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(timer.Active());

    // And it can be started again afterwards.
    std::promise<void> again;
    std::atomic<bool> first{true};
    timer.Start(milliseconds(1), milliseconds(1), [&] {
        // exchange lets only the first call set the promise, since further calls may come before
        // the test ends.
        if (first.exchange(false)) again.set_value();
    });
    again.get_future().wait();
}

TEST(PeriodicTimerTest, RestartReplacesTheCallback) {
    PeriodicTimer timer;
    std::atomic<int> a{0}, b{0};
    std::promise<void> bRan;
    timer.Start(milliseconds(1), milliseconds(1), [&] { ++a; });
    timer.Start(milliseconds(1), milliseconds(1), [&] {
        if (++b == 1) bRan.set_value();
    });
    // This is read right after the second Start returns; if a does not move after that, the old
    // callback was no longer called.
    const int aAtRestart = a;
    bRan.get_future().wait();
    timer.Stop();
    EXPECT_EQ(a, aAtRestart);
}

}  // namespace
}  // namespace ondrix
