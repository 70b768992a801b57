/*
 * Checks how HardwarePanelModel turns a mode, a decimation index and the trigger-decimation flag
 * into data and status factors and rates, and that the output rates change only when PublishRates
 * is called. It also checks that channel names come from an attached LabelTable where one is set,
 * and otherwise from position names.
 */
#include <gtest/gtest.h>

#include "session/HardwarePanelModel.h"
#include "settings/LabelTable.h"

namespace ondrix {
namespace {

// decIdx 0 keeps the amplifier's rate, 1 decimates to 2048 Hz, 3 to 512 Hz.
TEST(HardwarePanelModelTest, RatesAndFactorsFollowTheTargetRate) {
    // One row per case: the inputs, then the factors and rates expected. From the first two rows,
    // with trigDec off the status stream keeps the amplifier's rate; with it on, the status stream
    // is decimated with the data.
    const struct {
        int mode, decIdx;
        bool trigDec;
        int dataFactor, statusFactor, dataRate, statusRate;
    } cases[] = {
        {4, 3, false, 4, 1, 512, 2048},   {4, 3, true, 4, 4, 512, 512},
        {3, 0, true, 1, 1, 16384, 16384}, {3, 1, false, 8, 1, 2048, 16384},
        {16, 1, true, 1, 1, 2048, 2048},  {-1, 0, false, 1, 1, 0, 0},
    };
    // Each case gets a fresh model. Decimation and trigger flag are set before the mode, and the
    // derived values are read after the mode is set.
    for (const auto& c : cases) {
        HardwarePanelModel model;
        ASSERT_TRUE(model.SetDecimation(c.decIdx));
        model.SetTrigDec(c.trigDec);
        model.SetMode(c.mode);
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " decIdx " << c.decIdx);
        EXPECT_EQ(model.DataFactor(), c.dataFactor);
        EXPECT_EQ(model.StatusFactor(), c.statusFactor);
        EXPECT_EQ(model.DataRate(), c.dataRate);
        EXPECT_EQ(model.StatusRate(), c.statusRate);
        // The engine sees the rates once they are published.
        model.PublishRates();
        EXPECT_EQ(model.DataOutputRate(), c.dataRate);
        EXPECT_EQ(model.StatusOutputRate(), c.statusRate);
    }
}

// Mode 4 with the default decimation publishes 2048 Hz. Changing to decIdx 3 and setting the mode
// again leaves the output at 2048 until PublishRates moves it to 512.
TEST(HardwarePanelModelTest, RatesReachTheEngineOnlyWhenPublished) {
    HardwarePanelModel model;
    model.SetMode(4);
    model.PublishRates();
    ASSERT_EQ(model.DataOutputRate(), 2048);
    ASSERT_TRUE(model.SetDecimation(3));
    model.SetMode(4);
    EXPECT_EQ(model.DataOutputRate(), 2048);
    model.PublishRates();
    EXPECT_EQ(model.DataOutputRate(), 512);
}

// Position names run 32 to a letter, so 255 is H32. Indices 256 to 263 are Ext1 to Ext8. A label
// overrides only its own channel, and clearing the table brings the position names back.
TEST(HardwarePanelModelTest, ChannelsGoByTheirLabelsOrPositionNames) {
    HardwarePanelModel model;
    EXPECT_EQ(model.ChannelLabel(0), "A01");
    EXPECT_EQ(model.ChannelLabel(255), "H32");
    EXPECT_EQ(model.ChannelLabel(256), "Ext1");
    EXPECT_EQ(model.ChannelLabel(263), "Ext8");
    LabelTable labels;
    labels.SetLabel(0, "Fp1");
    model.SetLabels(&labels);
    EXPECT_EQ(model.ChannelLabel(0), "Fp1");
    EXPECT_EQ(model.ChannelLabel(1), "A02");
    model.SetLabels(nullptr);
    EXPECT_EQ(model.ChannelLabel(0), "A01");
}

}  // namespace
}  // namespace ondrix
