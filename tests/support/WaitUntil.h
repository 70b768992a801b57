#pragma once

#include <QTest>

namespace ondrix::test {

// Serves the window's events until `done` holds, running `step` (one cycle
// ticked by hand, say) before each wait. Bounded by a count of polls, not by
// a clock: a slow machine only waits longer, and a hung view ends the wait.
// Returns done().
template <class Done, class Step>
bool WaitUntil(Done&& done, Step&& step, int polls = 2000, int periodMs = 10) {
    for (int i = 0; i < polls && !done(); ++i) {
        step();
        QTest::qWait(periodMs);
    }
    return done();
}

template <class Done>
bool WaitUntil(Done&& done, int polls = 2000, int periodMs = 10) {
    return WaitUntil(
        done, [] {}, polls, periodMs);
}

}  // namespace ondrix::test
