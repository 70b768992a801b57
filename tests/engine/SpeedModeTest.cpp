#include <gtest/gtest.h>

#include "engine/SpeedMode.h"

namespace ondrix {
namespace {

struct Row {
    int mode, rate, frameWords, pins, extras;
    bool mk2;
};

// Numbers 9 to 15 are not modes, and modes 16 to 19 share one layout.
constexpr Row kTable[] = {
    {0, 2048, 258, 256, 0, false}, {1, 4096, 130, 128, 0, false}, {2, 8192, 66, 64, 0, false},
    {3, 16384, 34, 32, 0, false},  {4, 2048, 258, 232, 8, false}, {5, 4096, 130, 104, 8, false},
    {6, 8192, 66, 40, 8, false},   {7, 16384, 34, 8, 8, false},   {8, 2048, 290, 256, 32, false},
    {16, 2048, 610, 608, 0, true}, {17, 2048, 610, 608, 0, true}, {18, 2048, 610, 608, 0, true},
    {19, 2048, 610, 608, 0, true}, {20, 2048, 282, 256, 8, true}, {21, 4096, 154, 128, 8, true},
    {22, 8192, 90, 64, 8, true},   {23, 16384, 58, 32, 8, true},  {24, 2048, 314, 280, 32, true},
};

// The status value that names a mode: speed bits 0-2 in bits 0-2, speed bit 3
// in bit 4, Mk2 in bit 6.
int StatusOf(int mode) {
    // For mode 24, that is 16 plus 8: bit 3 moves up to 0x10 and bit 4 up to 0x40, which gives the
    // status 0x50 of the edge-case table.
    return (mode & 7) | ((mode & 8) << 1) | ((mode & 16) << 2);
}

// An invalid lookup must report mode -1 and zero for the rate, the frame length and both channel
// counts.
void ExpectInvalid(const SpeedMode& m, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(m.Valid());
    EXPECT_EQ(m.mode, -1);
    EXPECT_EQ(m.rate, 0);
    EXPECT_EQ(m.frameWords, 0);
    EXPECT_EQ(m.pinChannels, 0);
    EXPECT_EQ(m.extraChannels, 0);
}

TEST(SpeedModeTest, EveryTableRowByNumberAndByStatus) {
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.mode);
        // Both lookups must give the same row.
        for (const SpeedMode& m : {ModeFromNumber(row.mode), ModeFromStatus(StatusOf(row.mode))}) {
            EXPECT_TRUE(m.Valid());
            EXPECT_EQ(m.mode, row.mode);
            EXPECT_EQ(m.rate, row.rate);
            EXPECT_EQ(m.frameWords, row.frameWords);
            EXPECT_EQ(m.pinChannels, row.pins);
            EXPECT_EQ(m.extraChannels, row.extras);
            EXPECT_EQ(m.mk2, row.mk2);
            // Frames never hold fewer words than sync, status and channels.
            EXPECT_GE(m.frameWords, 2 + m.pinChannels + m.extraChannels);
        }
    }
}

TEST(SpeedModeTest, StatusEdgeCases) {
    struct Case {
        int status, mode, frameWords;  // mode -1: invalid
        bool mk2;
    };
    const Case cases[] = {
        {0x00, 0, 258, false},  // start-up state
        {0x10, 8, 290, false},  // speed bit 3 alone
        {0x11, -1, 0, false},   // mode 9
        {0x40, 16, 610, true},
        {0x43, 19, 610, true},
        {0x50, 24, 314, true},         // Mk2 + speed bit 3
        {0x54, -1, 0, false},          // 4 + 8 + 16 = 28
        {0x10 | 0x28, 8, 290, false},  // CMS and battery bits do not change the mode
        {kDisconnectedModeBits, -1, 0, false},
        {-1, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Status values whose bits name no row, including the disconnected bits and -1, must come
        // back invalid.
        const SpeedMode m = ModeFromStatus(c.status);
        if (c.mode < 0) {
            ExpectInvalid(m, "status");
            continue;
        }
        EXPECT_EQ(m.mode, c.mode);
        EXPECT_EQ(m.frameWords, c.frameWords);
        EXPECT_EQ(m.mk2, c.mk2);
    }
}

TEST(SpeedModeTest, NumbersOutsideTheTableAreInvalid) {
    // Numbers 9 to 15 fall in the gap of the table; 25 and above lie past its end.
    for (int m : {-1, 9, 10, 11, 12, 13, 14, 15, 25, 26, 31, 32, 1000}) {
        ExpectInvalid(ModeFromNumber(m), std::to_string(m).c_str());
    }
    EXPECT_TRUE(ModeFromNumber(20).mk2);
    EXPECT_FALSE(ModeFromNumber(8).mk2);
}

TEST(SpeedModeTest, FlagsAreCmsAndBattery) {
    EXPECT_EQ(FlagsFromStatus(0), 0);
    EXPECT_EQ(FlagsFromStatus(0x08), kFlagCms);
    EXPECT_EQ(FlagsFromStatus(0x20), kFlagBattery);
    // 0x7F sets every low bit, so both flags appear together.
    EXPECT_EQ(FlagsFromStatus(0x7F), kFlagCms | kFlagBattery);
    // Speed and Mk2 bits never leak into the flags.
    EXPECT_EQ(FlagsFromStatus(0x57), 0);
}

}  // namespace
}  // namespace ondrix
