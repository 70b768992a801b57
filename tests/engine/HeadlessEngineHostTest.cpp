/*
 * Checks that ShowMode passes the mode number to the listener set by SetModeListener, and that
 * ModeNumber reports it afterwards.
 */
#include <gtest/gtest.h>

#include "engine/HeadlessEngineHost.h"

namespace ondrix {
namespace {

TEST(HeadlessEngineHostTest, ModeChangesReachTheListener) {
    HeadlessEngineHost host;
    int heard = -2;
    host.SetModeListener([&](int mode) { heard = mode; });
    host.ShowMode(20);
    EXPECT_EQ(heard, 20);
    EXPECT_EQ(host.ModeNumber(), 20);
}

}  // namespace
}  // namespace ondrix
