// What the status bar and the recorder tell of the open file: recording time
// left on its disk at the file's own rate, the low-space warning once per
// file, and the texts.
#include <gtest/gtest.h>

#include <limits>

#include "recording/LowSpaceWarning.h"
#include "recording/RecordingProgress.h"

namespace ondrix {
namespace {

// 16 channels at 2048 Hz and a status channel in one-second records.
constexpr int64_t kRecordBytes = (16 + 1) * 2048 * 3;

// Thirty one-second records of 17 signals. The file size is an 18-header block of 256 bytes plus
// 30 records: 4,608 + 3,133,440 = 3,138,048 bytes, shown as 3.14 MB.
RecordingProgress Writing(std::optional<int64_t> freeBytes, const char* path = "/d/a.bdf") {
    RecordingProgress progress;
    progress.activity = RecordingActivity::Writing;
    progress.path = path;
    progress.records = 30;
    progress.recordSeconds = 1.0;
    progress.recordBytes = kRecordBytes;
    progress.fileBytes = 256 * 18 + 30 * kRecordBytes;
    progress.freeBytes = freeBytes;
    return progress;
}

TEST(RecordingProgressTest, TimeLeftIsTheFreeSpaceAtTheFilesRate) {
    const struct {
        const char* situation;
        double recordSeconds;
        int64_t recordBytes;
        std::optional<int64_t> freeBytes;
        std::optional<double> left;
        bool low;
    } cases[] = {
        {"an hour", 1.0, kRecordBytes, kRecordBytes * 3600, 3600.0, false},
        {"exactly ten minutes", 1.0, kRecordBytes, kRecordBytes * 600, 600.0, false},
        {"just under ten minutes", 1.0, kRecordBytes, kRecordBytes * 600 - 1,
         600.0 - 1.0 / kRecordBytes, true},
        {"half-second records", 0.5, kRecordBytes, kRecordBytes * 600, 300.0, true},
        {"a full disk", 1.0, kRecordBytes, 0, 0.0, true},
        {"a disk reporting less than nothing", 1.0, kRecordBytes, -5, 0.0, true},
        {"free space unknown", 1.0, kRecordBytes, std::nullopt, std::nullopt, false},
        {"no layout yet", 0.0, 0, kRecordBytes, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        RecordingProgress progress = Writing(c.freeBytes);
        progress.recordSeconds = c.recordSeconds;
        progress.recordBytes = c.recordBytes;
        const std::optional<double> left = progress.SecondsLeft();
        ASSERT_EQ(left.has_value(), c.left.has_value());
        if (left) {
            EXPECT_NEAR(*left, *c.left, 1e-9);
        }
        EXPECT_EQ(progress.LowOnSpace(), c.low);
    }
}

TEST(RecordingProgressTest, NoFileOrAFileUnderReviewIsNeverLowOnSpace) {
    // Only a file being written can be low, even with no free byte left.
    for (const RecordingActivity activity :
         {RecordingActivity::NoFile, RecordingActivity::Reviewing}) {
        RecordingProgress progress = Writing(0);
        progress.activity = activity;
        EXPECT_FALSE(progress.LowOnSpace());
    }
}

TEST(RecordingProgressTest, Texts) {
    // Decimal units in steps of 1000, with three significant digits. 999,999,999 rounds up to
    // "1.00 GB", not "1000 MB", and negative sizes read as "0 B".
    EXPECT_EQ(RecordingProgress::BytesText(0), "0 B");
    EXPECT_EQ(RecordingProgress::BytesText(999), "999 B");
    EXPECT_EQ(RecordingProgress::BytesText(1000), "1.00 kB");
    EXPECT_EQ(RecordingProgress::BytesText(1234567), "1.23 MB");
    EXPECT_EQ(RecordingProgress::BytesText(45600000000), "45.6 GB");
    EXPECT_EQ(RecordingProgress::BytesText(999999999), "1.00 GB");
    EXPECT_EQ(RecordingProgress::BytesText(std::numeric_limits<int64_t>::max()), "9.22 EB");
    EXPECT_EQ(RecordingProgress::BytesText(-1), "0 B");

    // Seconds are truncated: 59.9 gives "59 s". From an hour on, the seconds are dropped: 18,779 s
    // gives "5 h 12 min". Even 1e300 still yields a finite hour count.
    EXPECT_EQ(RecordingProgress::LeftText(0.4), "0 s");
    EXPECT_EQ(RecordingProgress::LeftText(59.9), "59 s");
    EXPECT_EQ(RecordingProgress::LeftText(570), "9 min 30 s");
    EXPECT_EQ(RecordingProgress::LeftText(5 * 3600 + 12 * 60 + 59), "5 h 12 min");
    EXPECT_EQ(RecordingProgress::LeftText(-3), "0 s");
    EXPECT_EQ(RecordingProgress::LeftText(1e300), "277777777777 h 46 min");

    EXPECT_EQ(RecordingProgress::ClockText(0), "0:00:00");
    // Hours without padding, minutes and seconds with two digits, truncated: 3723.9 s gives
    // 1:02:03.
    EXPECT_EQ(RecordingProgress::ClockText(3723.9), "1:02:03");

    // 18,000 one-second records of free space give "5 h 0 min". The pane shows only the file name,
    // and a clock of 30 records × 1 s.
    const RecordingProgress progress = Writing(kRecordBytes * 3600 * 5);
    EXPECT_EQ(progress.PaneText(),
              "writing  a.bdf  30 records  0:00:30  3.14 MB  disk: 5 h 0 min left");
    EXPECT_EQ(progress.ProgressFields(), "state writing  size 3.14 MB  left 5 h 0 min");
    const RecordingProgress unknown = Writing(std::nullopt);
    EXPECT_EQ(unknown.ProgressFields(), "state writing  size 3.14 MB  left unknown");
    // 300 records of 104,448 bytes give 300 s and 31,334,400 bytes, shown as "5 min 0 s" and "31.3
    // MB".
    EXPECT_EQ(Writing(kRecordBytes * 300).LowSpaceText(),
              "The disk holding a.bdf has room for 5 min 0 s more of recording (31.3 MB free).");
    EXPECT_EQ(RecordingProgress{}.PaneText(), "");
}

// Low at every refresh: told at the first only. Space coming back and going
// again does not tell it twice; another file, or none between, starts over.
TEST(RecordingProgressTest, TheLowSpaceWarningIsToldOncePerFile) {
    // low leaves 60 s of recording and plenty leaves 6000 s. otherLow is as low as low but on
    // another path, so it counts as another file.
    const RecordingProgress low = Writing(kRecordBytes * 60);
    const RecordingProgress plenty = Writing(kRecordBytes * 6000);
    const RecordingProgress otherLow = Writing(kRecordBytes * 60, "/d/b.bdf");
    const RecordingProgress none;
    const struct {
        const RecordingProgress* shown;
        bool told;
    } refreshes[] = {
        {&plenty, false},  {&low, true},       {&low, false},  {&plenty, false},  {&low, false},
        {&otherLow, true}, {&otherLow, false}, {&none, false}, {&otherLow, true},
    };
    // A single warning sees every refresh in order, since Due depends on what it saw before.
    LowSpaceWarning warning;
    int i = 0;
    for (const auto& refresh : refreshes) {
        EXPECT_EQ(warning.Due(*refresh.shown), refresh.told) << "refresh " << i;
        ++i;
    }
}

}  // namespace
}  // namespace ondrix
