#include <gtest/gtest.h>

#include "engine/HeadlessEngineHost.h"

namespace ondrix {
namespace {

TEST(HeadlessEngineHostTest, RatesAndFactorsFollowTheTargetRate) {
    const struct {
        int mode, target;
        bool trigDec;
        int dataFactor, statusFactor, dataRate, statusRate;
    } cases[] = {
        {4, 512, false, 4, 1, 512, 2048},   {4, 512, true, 4, 4, 512, 512},
        {3, 0, true, 1, 1, 16384, 16384},   {3, 2048, false, 8, 1, 2048, 16384},
        {16, 2048, true, 1, 1, 2048, 2048}, {-1, 0, false, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        HeadlessEngineHost host(c.target, c.trigDec);
        host.ShowMode(c.mode);
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " target " << c.target);
        EXPECT_EQ(host.DataFactor(), c.dataFactor);
        EXPECT_EQ(host.StatusFactor(), c.statusFactor);
        EXPECT_EQ(host.DataOutputRate(), c.dataRate);
        EXPECT_EQ(host.StatusOutputRate(), c.statusRate);
    }
}

TEST(HeadlessEngineHostTest, ChannelsGoByTheirPositionNames) {
    HeadlessEngineHost host;
    EXPECT_EQ(host.ChannelLabel(0), "A01");
    EXPECT_EQ(host.ChannelLabel(255), "H32");
    EXPECT_EQ(host.ChannelLabel(256), "Ext1");
    EXPECT_EQ(host.ChannelLabel(263), "Ext8");
}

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
