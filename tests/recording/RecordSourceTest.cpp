// The snapshot views and the exports read records through RecordSource:
// the file being written, the same file opened for review by the
// recording-file object, and a review file read straight from disk must
// give the same layout and the same bytes for every record.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bdf/BdfReader.h"
#include "bdf/RecordSource.h"
#include "engine/StatusWord.h"
#include "recording/RecordingFixture.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 100;  // 1000-ms records hold 100 samples per signal

uint32_t Status(int64_t frame) {
    const uint32_t inputs = static_cast<uint32_t>((frame / 5) & 0x0F0F);
    return frame == 3 ? inputs | kResumeMarker : inputs;
}

std::vector<std::vector<uint8_t>> Records(const RecordSource& source, const RecordLayout& layout) {
    std::vector<std::vector<uint8_t>> records;
    for (int64_t k = 0; k < source.RecordCount(); ++k) {
        std::vector<uint8_t> bytes(static_cast<size_t>(layout.table.totalSamples) * 3);
        RecordSlot slot;
        slot.buffer = bytes.data();
        EXPECT_TRUE(source.ReadRecord(k, slot)) << "record " << k;
        records.push_back(std::move(bytes));
    }
    // One past the end is refused alike.
    std::vector<uint8_t> past(static_cast<size_t>(layout.table.totalSamples) * 3);
    RecordSlot slot;
    slot.buffer = past.data();
    EXPECT_FALSE(source.ReadRecord(source.RecordCount(), slot));
    return records;
}

// What the views and the exports take of a layout, the one against the other.
void ExpectSameSource(const RecordSource& got, const RecordSource& want, const std::string& what) {
    SCOPED_TRACE(what);
    const std::optional<RecordLayout> a = got.Layout();
    const std::optional<RecordLayout> b = want.Layout();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(got.RecordCount(), want.RecordCount());
    EXPECT_EQ(a->recordMs, b->recordMs);
    EXPECT_EQ(a->title, b->title);
    EXPECT_EQ(a->path, b->path);
    EXPECT_EQ(a->mainHeader.Text(BdfMainField::Patient), b->mainHeader.Text(BdfMainField::Patient));
    const BdfSignalTable& x = a->table;
    const BdfSignalTable& y = b->table;
    EXPECT_EQ(x.bdfPlus, y.bdfPlus);
    EXPECT_EQ(x.annotationCount, y.annotationCount);
    EXPECT_EQ(x.dataSamplesPerRecord, y.dataSamplesPerRecord);
    EXPECT_EQ(x.dataRate, y.dataRate);
    EXPECT_EQ(x.statusSamplesPerRecord, y.statusSamplesPerRecord);
    EXPECT_EQ(x.statusOffset, y.statusOffset);
    EXPECT_EQ(x.statusRate, y.statusRate);
    EXPECT_EQ(x.totalSamples, y.totalSamples);
    ASSERT_EQ(x.channels.size(), y.channels.size());
    for (size_t c = 0; c < x.channels.size(); ++c) {
        EXPECT_EQ(x.channels[c].offset, y.channels[c].offset) << "channel " << c;
        EXPECT_EQ(x.channels[c].samplesPerRecord, y.channels[c].samplesPerRecord)
            << "channel " << c;
        EXPECT_EQ(x.labels.Label(x.channels[c].channelIndex),
                  y.labels.Label(y.channels[c].channelIndex))
            << "channel " << c;
    }
    EXPECT_EQ(Records(got, *a), Records(want, *b));
}

using RecordSourceTest = RecordingFixture;

TEST_F(RecordSourceTest, WrittenReviewedAndReadFileGiveTheSameRecords) {
    for (const int plus : {0, 1}) {
        SCOPED_TRACE("BDF+ " + std::to_string(plus));
        settings.BdfPLUS = plus;
        const std::string name = "source" + std::to_string(plus) + ".bdf";
        HandList hand(kRate, {0, 1, 257});
        ASSERT_TRUE(Create(name));
        Start(hand, 1000, 0);
        Feed(hand, 450, 25, Status);
        ASSERT_EQ(file.State(), BdfFileState::Writing);
        ASSERT_EQ(file.RecordCount(), 4);

        // The file as the reader finds it while it is still being written.
        BdfOpenResult live = BdfReader::Open(PathOf(name));
        ASSERT_TRUE(live.Ok()) << live.message;
        ExpectSameSource(file, *live.file, "being written");
        live.file.reset();

        ASSERT_TRUE(file.Close());
        ASSERT_EQ(file.State(), BdfFileState::None);
        EXPECT_FALSE(file.Layout()) << "nothing open, nothing laid out";

        BdfOpenResult reviewed = BdfReader::Open(PathOf(name));
        BdfOpenResult read = BdfReader::Open(PathOf(name));
        ASSERT_TRUE(reviewed.Ok() && read.Ok());
        EXPECT_FALSE(read.CountsDiffer());
        file.OpenForReview(std::move(reviewed.file));
        ASSERT_EQ(file.State(), BdfFileState::Reading);
        ExpectSameSource(file, *read.file, "open for review");
        file.Close();
    }
}

}  // namespace
}  // namespace ondrix::test
