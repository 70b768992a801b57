/*
 * Tests the acquisition channel: naming from the channel id, label copying, and its ring of
 * samples inside a shared block. Append writes into the ring and reports the wrap on the last
 * slot. EndCycle records how many samples the cycle added. ReadNext reads them back, starting one
 * value early, so each batch joins onto the previous cycle's last value. Without a buffer or
 * capacity, nothing is stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AcqChannel.h"

namespace ondrix {
namespace {

TEST(AcqChannelTest, NamesFollowTheChannelId) {
    const struct {
        int id;
        const char* name;
    } cases[] = {{-1, "Trig"}, {0, "A1"},     {31, "A32"},    {32, "B1"},
                 {255, "H32"}, {256, "EXT1"}, {279, "EXT24"}, {607, "EXT352"}};
    for (const auto& c : cases) {
        AcqChannel channel;
        channel.Construct(2, c.id, 0, 10, 2048, nullptr, 1);
        EXPECT_STREQ(channel.name, c.name) << "id " << c.id;
    }
}

TEST(AcqChannelTest, LabelKeepsEightCharactersUnterminated) {
    AcqChannel channel;
    channel.Construct(2, 0, 0, 10, 2048, "Fp1-long-label", 1);
    // A label of eight or more characters fills all 8 bytes with no terminator, so it is read with
    // an explicit length.
    EXPECT_EQ(std::string(channel.label, 8), "Fp1-long");
    channel.Construct(2, 0, 0, 10, 2048, "Cz", 1);
    EXPECT_STREQ(channel.label, "Cz");
    channel.Construct(2, 0, 0, 10, 2048, nullptr, 1);
    EXPECT_STREQ(channel.label, "");
}

// A channel of capacity 4 whose region starts at sample 3 of a block.
class AttachedChannel : public ::testing::Test {
  protected:
    void SetUp() override {
        // Offset 3 and capacity 4; items lands at block + 4, as the first test checks.
        channel.Construct(2, 0, 3, 4, 2048, nullptr, 1);
        channel.Attach(block.data());
    }
    // What a reader reads from a copy taken now.
    std::vector<int32_t> ReadBatch() const {
        // Reads from a copy, so the live channel keeps its positions. It reads cycleCount + 1
        // values: the joining value, then the cycle.
        AcqChannel copy = channel;
        std::vector<int32_t> values;
        for (int i = 0; i <= copy.cycleCount; ++i) values.push_back(copy.ReadNext());
        return values;
    }
    void RunCycle(std::initializer_list<int32_t> values) {
        // EndCycle and the reader rely on cycleStart marking where this cycle's first value goes.
        channel.cycleStart = static_cast<int32_t>(channel.writePos);
        int n = 0;
        for (int32_t v : values) {
            channel.Append(v);
            ++n;
        }
        channel.EndCycle(n);
    }

    // 3 leading, 1 before items, 4 ring slots and 2 spare, so a write past the region would show
    // up.
    std::vector<int32_t> block = std::vector<int32_t>(3 + 1 + 4 + 2, 0);
    AcqChannel channel{};
};

TEST_F(AttachedChannel, AppendWrapsOnTheLastSlotAndReadNextFollows) {
    EXPECT_EQ(block.data() + 4, channel.items);
    EXPECT_EQ(channel.Append(10), 1);
    EXPECT_EQ(channel.Append(11), 1);
    EXPECT_EQ(channel.Append(12), 1);
    // The write into the last slot returns -1 and wraps writePos to 0.
    EXPECT_EQ(channel.Append(13), -1);
    EXPECT_EQ(channel.writePos, 0u);
    EXPECT_EQ(channel.Append(14), 1);
    EXPECT_EQ(block[4], 14);
    EXPECT_EQ(block[8], 0) << "nothing written past the region";
    // Five appends into four slots: unread exceeds the capacity and free goes to -1.
    EXPECT_EQ(channel.unread, 5);
    EXPECT_EQ(channel.free, -1);

    channel.readPos = 2;
    EXPECT_EQ(channel.ReadNext(), 12);
    EXPECT_EQ(channel.ReadNext(), 13);
    EXPECT_EQ(channel.ReadNext(), 14);
    // Slots 2, 3 and 0 were read, so readPos wrapped and now sits at 1.
    EXPECT_EQ(channel.readPos, 1);
    EXPECT_EQ(channel.unread, 2);
    EXPECT_EQ(channel.free, 2);
}

TEST_F(AttachedChannel, FirstCycleAfterResetGivesACopyOfTheFirstValue) {
    RunCycle({5, 6, 7});
    EXPECT_FALSE(channel.reset);
    // After a reset no earlier value exists, so the first value is repeated as the joining value.
    EXPECT_EQ(ReadBatch(), (std::vector<int32_t>{5, 5, 6, 7}));
}

TEST_F(AttachedChannel, LaterCyclesJoinOntoThePreviousValue) {
    RunCycle({5, 6, 7});
    RunCycle({8, 9});  // slots 3 and 0
    EXPECT_EQ(ReadBatch(), (std::vector<int32_t>{7, 8, 9}));
    RunCycle({10});  // the cycle starts at slot 1
    EXPECT_EQ(ReadBatch(), (std::vector<int32_t>{9, 10}));
    RunCycle({11, 12});  // ends on the last slot, writing wraps to 0
    // Trace: 11 and 12 fill slots 2 and 3, and 14 goes to slot 0. The joining value 12 is read
    // from slot 3.
    RunCycle({14});      // starts at slot 0: the value before it is in the last slot
    EXPECT_EQ(ReadBatch(), (std::vector<int32_t>{12, 14}));
}

TEST(AcqChannelTest, WithoutBufferNothingIsStored) {
    AcqChannel channel;
    channel.Construct(2, 0, 0, 4, 2048, nullptr, 1);
    // Without a buffer, Append returns 0, ReadNext gives -1 and unread stays 0. An attached
    // channel of capacity 0 behaves the same.
    EXPECT_EQ(channel.Append(1), 0);
    EXPECT_EQ(channel.ReadNext(), -1);
    EXPECT_EQ(channel.unread, 0);
    channel.EndCycle(3);
    EXPECT_EQ(channel.cycleCount, 3);
    EXPECT_TRUE(channel.reset) << "a buffer attached later still restarts reading";

    int32_t block[2] = {};
    AcqChannel empty;
    empty.Construct(2, 0, 0, 0, 0, nullptr, 1);
    empty.Attach(block);
    EXPECT_EQ(empty.Append(1), 0);
    EXPECT_EQ(empty.ReadNext(), -1);
}

}  // namespace
}  // namespace ondrix
