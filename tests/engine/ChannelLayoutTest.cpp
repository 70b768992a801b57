/*
 * Tests how the engine builds its channel list from the switched-on cells of the channel state
 * map. The status entry comes first, then one entry per switched-on pin or extra input. Each entry
 * gets a slot, a rate, a capacity and a region in one sample block. The fixture wires in a fake
 * host that supplies rates and labels. Other tests check when the list is rebuilt and who is told:
 * live panels, file views and an empty recording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/AcquisitionEngine.h"
#include "settings/ProgramSettings.h"
#include "support/FakeView.h"

namespace ondrix {
namespace {

using test::FakeHost;
using test::FakeRecording;

class ChannelLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.SetHost(&host);
        engine.SetOutputLayout(&host);
    }

    void SwitchOn(std::initializer_list<int> positions) {
        // Marks cells on without clearing the others, so cells switched on earlier in a test stay
        // on.
        for (int p : positions) engine.ChannelStateMap()[p] = 255;
    }

    FakeHost host;
    ProgramSettings settings;
    AcquisitionEngine engine{settings};
};

TEST_F(ChannelLayout, DecimatedDataBesideFullRateStatus) {
    host.statusRate = 2048;
    host.dataRate = 512;
    SwitchOn({0, 3, 5});
    engine.SetChannelCounts(8, 0);

    const ChannelList& list = engine.Channels();
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(engine.State().activeChannels, 3);
    // The status entry holds sixty seconds at its own rate, 2048 × 60 = 122880 samples. Its ratio
    // of 4 matches 2048 over the data rate of 512.
    EXPECT_EQ(list[0].capacity, 2048 * 60);
    EXPECT_EQ(list[0].ratio, 4);
    EXPECT_EQ(list[0].id, -1);
    EXPECT_EQ(list[0].slot, 0);
    EXPECT_STREQ(list[0].label, "TRIG");
    const int ids[] = {0, 3, 5};
    // Regions lie end to end, each one word longer than its capacity, so the first data region
    // starts at 122880 + 1 = 122881.
    int offset = 2048 * 60 + 1;
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(list[i].id, ids[i - 1]);
        EXPECT_EQ(list[i].slot, ids[i - 1] + 2);
        EXPECT_EQ(list[i].capacity, 512 * 60);
        EXPECT_EQ(list[i].rate, 512);
        EXPECT_EQ(list[i].ratio, 1);
        EXPECT_EQ(list[i].offset, offset);
        EXPECT_EQ(std::string(list[i].label), "L" + std::to_string(ids[i - 1]));
        EXPECT_EQ(list[i].items, nullptr) << "buffers are attached only by Go";
        offset += 512 * 60 + 1;
    }
    // 122881 for the status region plus 3 × (30720 + 1) = 92163 gives 215044.
    EXPECT_EQ(engine.State().totalSamples, (2048 * 60 + 1) + 3 * (512 * 60 + 1));
}

TEST_F(ChannelLayout, NothingSwitchedOnLeavesTheStatusChannel) {
    host.statusRate = host.dataRate = 2048;
    engine.SetChannelCounts(16, 8);
    // The status entry is kept even when no cell is on, and the 16 pins and 8 extras add nothing.
    EXPECT_EQ(engine.Channels().Count(), 1);
    EXPECT_EQ(engine.State().activeChannels, 0);
    EXPECT_EQ(engine.State().totalSamples, 2048 * 60 + 1);
}

TEST_F(ChannelLayout, ExtraChannelsFollowThePinsOfTheMode) {
    host.statusRate = host.dataRate = 2048;
    SwitchOn({1, 256, 258});
    engine.SetChannelCounts(2, 8);  // mode 0 at start: 256 pin channels
    const ChannelList& list = engine.Channels();
    ASSERT_EQ(list.Count(), 4);
    // The slot is the position plus two, whatever pin count was passed. Extra names count from 1,
    // so position 256 is EXT1 and position 258 is EXT3.
    EXPECT_EQ(list[2].id, 256);
    EXPECT_EQ(list[2].slot, 256 + 2);
    EXPECT_STREQ(list[2].name, "EXT1");
    EXPECT_EQ(list[3].slot, 256 + 2 + 2);
    EXPECT_STREQ(list[3].name, "EXT3");
}

TEST_F(ChannelLayout, AnEntryThatCannotBeAddedKeepsItsRegion) {
    host.statusRate = host.dataRate = 2048;
    SwitchOn({0, 1, 2, 3, 4, 5});
    // With room for only four entries, the status entry and three data entries are listed.
    // activeChannels and totalSamples still count all six cells: 7 × 122881 = 860167.
    engine.Channels().SetCapacityLimit(4);
    engine.SetChannelCounts(8, 0);
    EXPECT_EQ(engine.Channels().Count(), 4);
    EXPECT_EQ(engine.Channels().Capacity(), 4);
    EXPECT_EQ(engine.State().activeChannels, 6);
    EXPECT_EQ(engine.State().totalSamples, 7 * (2048 * 60 + 1));

    ASSERT_TRUE(engine.AllocateBuffers());
    for (int i = 0; i < 4; ++i) {
        const AcqChannel& c = engine.Channels()[i];
        // Each listed entry's items begin one word past its region's offset, and every freshly
        // attached buffer is marked for reset.
        EXPECT_EQ(c.items, engine.SampleBlock() + c.offset + 1);
        EXPECT_TRUE(c.reset);
    }
}

TEST_F(ChannelLayout, ListGrowsByDoubling) {
    host.statusRate = host.dataRate = 2048;
    SwitchOn({0, 1, 2, 3, 4});
    const struct {
        int pins;
        int count;
        int capacity;
    } cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 4}, {3, 4, 4}, {4, 5, 8}};
    for (const auto& c : cases) {
        engine.SetChannelCounts(c.pins, 0);
        EXPECT_EQ(engine.Channels().Count(), c.count) << c.pins << " pins";
        EXPECT_EQ(engine.Channels().Capacity(), c.capacity) << c.pins << " pins";
    }
}

TEST_F(ChannelLayout, OnlyTheHardwareGridOrALayoutChangeRebuilds) {
    host.statusRate = host.dataRate = 2048;
    test::FakeView view;
    test::CollectingMailbox<PanelMessage>& panel = view.panel;
    engine.Views().push_back(&view);
    engine.SetChannelCounts(8, 0);
    ASSERT_EQ(engine.Channels().Count(), 1);
    // Clears the messages from the first layout, so only the two rebuild requests below are
    // counted.
    panel.Take();

    SwitchOn({2});
    // An unrelated grid leaves the list as it was, even though cell 2 is now on.
    engine.RebuildList(ListChange::OtherGrid);
    EXPECT_EQ(engine.Channels().Count(), 1);
    engine.RebuildList(ListChange::HardwareGrid);
    EXPECT_EQ(engine.Channels().Count(), 2);

    const auto posted = panel.Take();
    ASSERT_EQ(posted.size(), 2u) << "every rebuild request tells the panels";
    EXPECT_TRUE(std::holds_alternative<msg::SelectionChanged>(posted[0]));
}

TEST_F(ChannelLayout, ChannelCountsReachLivePanelsOnly) {
    host.statusRate = host.dataRate = 2048;
    test::FakeView osc, snap(test::FakeView::Shows::File);
    engine.Views() = {&osc, &snap};
    engine.SetChannelCounts(16, 8);
    EXPECT_EQ(osc.Counts(), (std::vector<std::pair<int, int>>{{16, 8}}));
    // A view showing a file gets no live counts.
    EXPECT_TRUE(snap.Counts().empty());
}

TEST_F(ChannelLayout, AnEmptyRecordingFollowsTheNewList) {
    host.statusRate = host.dataRate = 2048;
    // Only an open, set-up recording that holds no records is set up again, for the three entries
    // of status plus cells 0 and 1. A value of -1 means SetUpAgain was not called.
    const struct {
        bool open, setUp, records;
        int setUpFor;
    } cases[] = {{true, true, false, 3},
                 {true, true, true, -1},
                 {true, false, false, -1},
                 {false, true, false, -1}};
    SwitchOn({0, 1});
    for (const auto& c : cases) {
        FakeRecording recording;
        recording.open = c.open;
        recording.setUp = c.setUp;
        recording.records = c.records;
        engine.SetRecordingHooks(&recording);
        engine.SetChannelCounts(8, 0);
        EXPECT_EQ(recording.setUpFor, c.setUpFor) << c.open << c.setUp << c.records;
        engine.SetRecordingHooks(nullptr);
    }
}

TEST_F(ChannelLayout, SnapshotPanelsShowTheOpenFilesCounts) {
    FakeRecording recording;
    recording.records = true;
    engine.SetRecordingHooks(&recording);
    test::FakeView snap(test::FakeView::Shows::File);
    engine.Views().push_back(&snap);
    engine.RebuildList(ListChange::Layout);
    // When the recording holds records, a file view gets the recording's own 32 pins and 8 extras
    // and is redrawn once.
    EXPECT_EQ(snap.Counts(), (std::vector<std::pair<int, int>>{{32, 8}}));
    EXPECT_EQ(snap.Redraws(), 1);
}

// In the 280-channel mode pins 256 ... 279 share the cells of extra inputs
// 0 ... 23 and are named like them.
TEST(ChannelLayoutSim, HighPinsOfMode24AreNamedLikeExtras) {
    test::SimEngine e(24);
    e.Settle();
    ASSERT_EQ(e.engine.State().speedMode.mode, 24);
    e.SwitchOn({0, 255, 256, 279});
    e.engine.SetChannelCounts(280, 0);
    const ChannelList& list = e.engine.Channels();
    ASSERT_EQ(list.Count(), 5);
    const char* names[] = {"Trig", "A1", "H32", "EXT1", "EXT24"};
    // Slots are again the position plus two, so pins 256 and 279 land on slots 258 and 281.
    const int slots[] = {0, 2, 257, 258, 281};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(list[i].name, names[i]);
        EXPECT_EQ(list[i].slot, slots[i]);
    }
}

}  // namespace
}  // namespace ondrix
