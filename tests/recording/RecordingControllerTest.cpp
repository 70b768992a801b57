#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "engine/StatusWord.h"
#include "platform/FileTime.h"
#include "recording/RecordingFileState.h"
#include "recording/RecordingFixture.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 100;  // 1000-ms records hold 100 samples per signal

// Inputs that change now and then, with a marker at the given frames.
std::function<uint32_t(int64_t)> StatusWith(std::map<int64_t, uint32_t> markers) {
    return [markers](int64_t frame) {
        uint32_t w = static_cast<uint32_t>((frame / 7) & 0x0F0F);
        const auto it = markers.find(frame);
        if (it != markers.end()) w |= it->second;
        return w;
    };
}

using RecordingController = RecordingFixture;

// Back-to-back records from the resume on, the pause letting the record that
// fills complete; also when batches are handled a cycle late.
TEST_F(RecordingController, GatedStretchRunsFromResumeToPause) {
    for (const int lag : {0, 1}) {
        SCOPED_TRACE("lag " + std::to_string(lag));
        HandList hand(kRate, {0, 1, 257});
        ASSERT_TRUE(Create("gated" + std::to_string(lag) + ".bdf"));
        Start(hand, 1000, 0);
        const auto status = StatusWith({{7, kResumeMarker}, {250, kPauseMarker}});
        Feed(hand, 600, 25, status, lag);

        EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, 1, 2}));
        ASSERT_EQ(file.RecordCount(), 3);
        EXPECT_FALSE(file.RecordInProgress());
        const char* kinds[] = {"NEW", "cnt", "cnt"};
        for (int k = 0; k < 3; ++k) {
            const std::vector<uint8_t> record = Record(k);
            const int64_t start = 7 + 100 * k;
            ExpectSamples(
                record, status, [&](int i) { return start + i; }, [&](int i) { return start + i; },
                "record " + std::to_string(k));
            const AnnotationFields fields = DecodeAnnotation(record.data());
            EXPECT_EQ(fields.kind, kinds[k]);
            EXPECT_EQ(fields.number, k);
            EXPECT_EQ(fields.status, status(start) & 0xFFFF);
        }
        file.Close();
    }
}

// Hours into a file the cnt offset still counts from the NEW record to the
// millisecond: the NEW onset must not be rounded to single precision.
TEST_F(RecordingController, CntOffsetStaysExactHoursIntoTheFile) {
    HandList hand(kRate, {0});
    ASSERT_TRUE(Create("hours.bdf"));
    Start(hand, 1000, 0);
    // 20000.03 s lies between two single-precision values.
    constexpr int64_t kLateResume = 2'000'003;
    const auto status =
        StatusWith({{0, kResumeMarker}, {10, kPauseMarker}, {kLateResume, kResumeMarker}});
    Feed(hand, kLateResume + 250, 2000, status);

    ASSERT_EQ(file.RecordCount(), 3);
    const AnnotationFields late = DecodeAnnotation(Record(1).data());
    EXPECT_EQ(late.kind, "NEW");
    EXPECT_EQ(late.onset, "+20000.030");
    const AnnotationFields next = DecodeAnnotation(Record(2).data());
    EXPECT_EQ(next.kind, "cnt");
    EXPECT_EQ(next.number, 1.0);
    file.Close();
}

// Writing disabled: records are still cut, with number -1; the first record
// after writing is enabled again starts a new stretch in the file.
TEST_F(RecordingController, WriteDisabledRecordsAreCutButNotWritten) {
    HandList hand(kRate, {3, 4});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    const auto status = StatusWith({{0, kResumeMarker}});
    Feed(hand, 350, 50, status, 0, [&](int64_t next) {
        if (next == 100) file.SetWriteDisabled(true);
        if (next == 300) file.SetWriteDisabled(false);
    });

    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, -1, -1}));
    ASSERT_EQ(file.RecordCount(), 1);
    Feed(hand, 100, 50, status);
    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{1}));
    ASSERT_EQ(file.RecordCount(), 2);
    const std::vector<uint8_t> second = Record(1);
    ExpectSamples(
        second, status, [](int i) { return 300 + i; }, [](int i) { return 300 + i; },
        "first record after writing");
    const AnnotationFields fields = DecodeAnnotation(second.data());
    EXPECT_EQ(fields.kind, "NEW");
    EXPECT_EQ(fields.onset, "+3.000");
}

struct TriggerCase {
    int preMs;
    int pre;  // status samples before and including the trigger
};

class TriggeredRecord : public RecordingFixture,
                        public ::testing::WithParamInterface<TriggerCase> {};

// The trigger sample sits at P - 1 and again at P; the data channels start P
// frames before the trigger frame, so they line up with the status at P.
TEST_P(TriggeredRecord, HoldsPreTriggerDataAlignedWithTheTrigger) {
    const TriggerCase c = GetParam();
    HandList hand(kRate, {0, 40});
    ASSERT_TRUE(Create());
    Start(hand, 1000, c.preMs);
    constexpr int64_t kTrigger = 150;
    const auto status = StatusWith({{kTrigger, kTriggerMarker | 1}});
    Feed(hand, 400, 30, status);

    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0}));
    ASSERT_EQ(file.RecordCount(), 1);
    const int p = c.pre;
    const std::vector<uint8_t> record = Record(0);
    ExpectSamples(
        record, status, [&](int i) { return i < p ? kTrigger - p + 1 + i : kTrigger + i - p; },
        [&](int i) { return kTrigger - p + i; }, "triggered record");
    const AnnotationFields fields = DecodeAnnotation(record.data());
    EXPECT_EQ(fields.kind, "Trg");
    EXPECT_DOUBLE_EQ(fields.number, -c.preMs / 1000.0);
    EXPECT_EQ(fields.status, status(kTrigger) & 0xFFFF);
    EXPECT_FALSE(file.RecordInProgress());
}

INSTANTIATE_TEST_SUITE_P(PreTrigger, TriggeredRecord,
                         ::testing::Values(TriggerCase{200, 20}, TriggerCase{0, 0},
                                           // the whole record before the trigger: the
                                           // second copy of the trigger sample does not fit
                                           TriggerCase{1000, 100}));

TEST_F(RecordingController, TriggerDropsTheUnfinishedStretchRecordAndTakesItsNumber) {
    HandList hand(kRate, {5});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 200);
    const auto status = StatusWith({{10, kFreeGateOpenedMarker}, {150, kTriggerMarker}});
    Feed(hand, 400, 40, status);

    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(file.RecordCount(), 2);
    ExpectSamples(
        Record(0), status, [](int i) { return 10 + i; }, [](int i) { return 10 + i; },
        "stretch record");
    ExpectSamples(
        Record(1), status, [](int i) { return i < 20 ? 131 + i : 130 + i; },
        [](int i) { return 130 + i; }, "triggered record");
}

// Triggers while a triggered record fills: each record goes on to its full
// length with its own consecutive samples, and they are written in order.
TEST_F(RecordingController, OverlappingTriggeredRecordsEachComplete) {
    HandList hand(kRate, {0});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 200);
    const auto status = StatusWith({{100, kTriggerMarker}, {140, kTriggerMarker}});
    Feed(hand, 400, 25, status);

    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(file.RecordCount(), 2);
    for (const int64_t trigger : {100, 140}) {
        ExpectSamples(
            Record(trigger == 100 ? 0 : 1), status,
            [&](int i) { return i < 20 ? trigger - 19 + i : trigger + i - 20; },
            [&](int i) { return trigger - 20 + i; }, "trigger at " + std::to_string(trigger));
    }
    EXPECT_FALSE(file.RecordInProgress());
}

// Status at four times the data rate, as with decimated data: a record
// starts at the status sample that holds the marker, mid-frame, and its data
// at that frame; the trigger's pre-trigger data ends with the frame before.
// Batches end mid-record and are also handled a cycle late.
TEST_F(RecordingController, StatusFasterThanDataStartsRecordsMidFrame) {
    constexpr int kRatio = 4;
    constexpr int64_t kResume = 30;     // frame 7, its third status sample
    constexpr int64_t kTrigger = 1402;  // frame 350, its third status sample
    for (const int lag : {0, 1}) {
        SCOPED_TRACE("lag " + std::to_string(lag));
        HandList hand(kRate, {0, 1, 257}, 60, kRatio);
        ASSERT_TRUE(Create("fast-status" + std::to_string(lag) + ".bdf"));
        Start(hand, 1000, 200);
        ASSERT_EQ(file.StatusSamplesPerRecord(), kRatio * kRate);
        const auto status = StatusWith(
            {{kResume, kResumeMarker}, {1000, kPauseMarker}, {kTrigger, kTriggerMarker}});
        Feed(hand, 600, 25, status, lag);

        EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, 1, 2, 3}));
        ASSERT_EQ(file.RecordCount(), 4);
        for (int k = 0; k < 3; ++k) {
            ExpectSamples(
                Record(k), status, [&](int i) { return kResume + 400 * k + i; },
                [&](int i) { return kResume / kRatio + 100 * k + i; },
                "record " + std::to_string(k));
        }
        constexpr int kPre = 80;  // status samples up to and including the trigger
        ExpectSamples(
            Record(3), status,
            [&](int i) { return i < kPre ? kTrigger - kPre + 1 + i : kTrigger + i - kPre; },
            [&](int i) { return kTrigger / kRatio - 20 + i; }, "triggered record");
        file.Close();
    }
}

struct SlotCase {
    int recordMs;
    int batchMs;
};

class ShortRecords : public RecordingFixture, public ::testing::WithParamInterface<SlotCase> {};

// Records that complete faster than slots are freed keep the stretch going,
// and every record announced in a batch still holds its bytes after it.
TEST_P(ShortRecords, StretchNeverEndsForLackOfASlot) {
    const SlotCase c = GetParam();
    HandList hand(kRate, {0, 1});
    ASSERT_TRUE(Create());
    Start(hand, c.recordMs, 0);
    const int spr = kRate * c.recordMs / 1000;
    const int64_t batch = kRate * c.batchMs / 1000;
    const auto status = StatusWith({{3, kResumeMarker}});
    int64_t announced = 0;
    Feed(hand, batch * 6, batch, status, 0, [&](int64_t) {
        for (const FrameMessage& m : frame.Take()) {
            const auto* done = std::get_if<msg::RecordDone>(&m);
            ASSERT_NE(done, nullptr);
            ASSERT_EQ(done->recordNumber, announced);
            const std::vector<uint8_t> onDisk = Record(done->recordNumber);
            ASSERT_NE(done->record, nullptr);
            ASSERT_TRUE(onDisk == done->record->bytes)
                << "record " << done->recordNumber << " differs from what the views were given";
            ++announced;
        }
    });
    // Record k completes at the sample after its last, 3 + (k + 1) * spr.
    const int64_t expected = (batch * 6 - 4) / spr;
    ASSERT_EQ(file.RecordCount(), expected);
    for (int64_t k = 0; k < expected; ++k) {
        const int64_t start = 3 + k * spr;
        ExpectSamples(
            Record(k), status, [&](int i) { return start + i; }, [&](int i) { return start + i; },
            "record " + std::to_string(k));
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, ShortRecords,
                         ::testing::Values(SlotCase{100, 500}, SlotCase{100, 1000},
                                           SlotCase{100, 2000}, SlotCase{300, 1000}));

// Acquisition that ended with a record still filling (a failed cycle does not
// wait for it): the next run starts afresh instead of appending its samples.
TEST_F(RecordingController, ARecordLeftFillingIsNotContinuedByTheNextRun) {
    HandList hand(kRate, {0, 9});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    Feed(hand, 150, 50, StatusWith({{0, kResumeMarker}}));
    ASSERT_TRUE(file.RecordInProgress());

    for (int i = 0; i < hand.list.Count(); ++i) hand.list[i].Attach(hand.block.data());
    hand.next = 1000;  // frames of the new run are far from the old ones
    file.SetStartTime(kStartTime + 600 * kFileTimeTicksPerSecond);
    EXPECT_FALSE(file.RecordInProgress());
    const auto status = StatusWith({{1100, kResumeMarker}});
    Feed(hand, 250, 50, status);

    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(file.RecordCount(), 2);
    ExpectSamples(
        Record(1), status, [](int i) { return 1100 + i; }, [](int i) { return 1100 + i; },
        "first record of the new run");
}

// Stop waits while a record is in progress; a batch the recording thread has
// not handled yet may start one, so it counts too.
TEST_F(RecordingController, ABatchNotYetHandledCountsAsRecordInProgress) {
    CriticalSection dataLock;
    file.SetDataLock(&dataLock);
    HandList hand(kRate, {0});
    Start(hand, 1000, 0);
    file.StartThread();
    {
        std::lock_guard held(dataLock);  // the thread waits for it
        hand.Cycle(50, StatusWith({}));
        file.ThreadMailbox().Post(msg::NewBatch{50, &hand.list});
        EXPECT_TRUE(file.RecordInProgress());
    }
    file.EndThread();
    EXPECT_FALSE(file.RecordInProgress());
}

TEST_F(RecordingController, RecordsAreCutWithoutAFile) {
    HandList hand(kRate, {0});
    Start(hand, 1000, 0);
    const auto status = StatusWith({{0, kResumeMarker}});
    Feed(hand, 250, 50, status);
    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(file.RecordCount(), 0);
    EXPECT_EQ(settings.RecordingFileState, kFileStateNone);
}

TEST_F(RecordingController, BatchesOfAnotherLayoutAreIgnored) {
    HandList hand(kRate, {0});
    HandList other(kRate, {0, 1});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    Feed(other, 300, 50, StatusWith({{0, kResumeMarker}}));
    EXPECT_TRUE(frame.Take().empty());
    EXPECT_FALSE(file.RecordInProgress());
}

}  // namespace
}  // namespace ondrix::test
