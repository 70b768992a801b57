#pragma once

#include <chrono>
#include <thread>

namespace ondrix::test {

// Polls until `done` holds, for what another thread (a network peer, an io
// thread) does. Bounded by a count of polls, not by a clock: a slow machine
// only waits longer. Returns done(). Tests with a window use WaitUntil,
// which serves the window's events between polls.
template <class Done>
bool Eventually(Done&& done, int polls = 3000, int periodMs = 10) {
    for (int i = 0; i < polls && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
    }
    return done();
}

}  // namespace ondrix::test
