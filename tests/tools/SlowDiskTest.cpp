// A disk that takes its time: the record writer is held on a latch inside
// a sync while the simulated amplifier is stepped and the cycles run. The
// cycle hands each batch to the file under the data lock and goes on; had it
// waited for the writer, these tests would never get past their cycles.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RecorderChecks.h"
#include "RecorderRig.h"
#include "recording/RecordingFileState.h"
#include "recording/RecordingRig.h"
#include "recording/RecordingTexts.h"
#include "support/HeldSyncIo.h"

namespace ondrix::test {
namespace {

constexpr int kRate = 2048;

struct RigCase {
    int mode;
    std::vector<int> cells;
    int pins;
    int extras;
};

// Mode 16 with every one of its 608 channels.
RigCase EveryChannelOfMode16() {
    RigCase c{16, {}, 608, 0};
    for (int i = 0; i < 608; ++i) c.cells.push_back(i);
    return c;
}

class SlowDisk : public ::testing::Test {
  protected:
    // Gated 1-s records from the next cycle on, every sync through io_; the
    // rig's cycles do not wait for the writer.
    void Start(const RigCase& c, int queueMB = 0) {
        AcqAndTrigSettings acq;
        acq.FrameLen = 1000;
        acq.AcqMode = 0;
        rig_ = std::make_unique<RecordingRig>(c.mode, acq, c.cells, c.pins, c.extras,
                                              RecordingRig::Batches::Direct);
        modePins_ = c.pins;
        if (queueMB > 0) rig_->settings.WriteQueueMB = queueMB;
        rig_->waitForWriter = false;
        rig_->file.SetFileIo(io_);
        ASSERT_TRUE(rig_->CreateFile(out_));
        ASSERT_TRUE(rig_->Go());
        // Monitoring before Go saw the simulator's mode change in.
        failedBefore_ = rig_->engine.FailedCycles();
        rig_->session.ManualWrite();
        start_ = rig_->Cycle(512);
    }

    // Cycles of varying size until `seconds` of signal have been delivered
    // since the first recorded frame.
    void RunFor(int seconds) {
        for (int i = 0; rig_->NextFrame() <= start_ + int64_t{seconds} * kRate; ++i) {
            rig_->Cycle(300 + (i * 131) % 400);
        }
    }

    void ExpectAcquisitionUnharmed() {
        EXPECT_TRUE(rig_->control.Running());
        EXPECT_EQ(rig_->engine.FailedCycles(), failedBefore_) << rig_->engine.LastError();
        EXPECT_TRUE(rig_->enginePrompt.Shown().empty());
    }

    // The closed file verifies, holds `records` records and every sample of
    // them is the simulator's, from the first recorded frame on; the frame
    // was told of each, in order, with the bytes on disk.
    void ExpectFileOf(int64_t records, const std::vector<FrameMessage>& told) {
        const ChildResult verify = BdfTool(home_, {"verify", out_});
        EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
        RecordedFile rec(out_);
        ASSERT_TRUE(rec.Ok());
        EXPECT_EQ(rec.Opened().headerRecordCount, records);
        EXPECT_EQ(rec.Opened().recordsFound, records);
        EXPECT_EQ(rec.Opened().trailingBytes, 0);
        std::vector<int> words;
        for (const RecordChannel& c : rec.File().Channels()) {
            words.push_back(WordOf(c.channelIndex, modePins_));
        }
        ExpectContinuous(rec, {[&](size_t c, int64_t k) { return SimData(words[c], start_ + k); },
                               [&](int64_t k) { return SimInputs(start_ + k); }});

        int32_t next = 0;
        for (const FrameMessage& m : told) {
            const auto* done = std::get_if<msg::RecordDone>(&m);
            ASSERT_NE(done, nullptr);
            if (done->recordNumber < 0) continue;
            ASSERT_EQ(done->recordNumber, next);
            ASSERT_TRUE(rec.Load(next));
            ASSERT_NE(done->record, nullptr);
            const auto& bytes = done->record->bytes;
            for (int32_t i = 0; i < rec.File().TotalSamples(); ++i) {
                const int32_t v = bytes[i * 3] | (bytes[i * 3 + 1] << 8) | (bytes[i * 3 + 2] << 16);
                ASSERT_EQ((v << 8) >> 8, rec.At(0, i)) << "record " << next << " sample " << i;
            }
            ++next;
        }
        EXPECT_EQ(next, records);
    }

    TempFolder home_;
    const std::string out_ = home_ / "slow.bdf";
    HeldSyncIo io_{1};
    std::unique_ptr<RecordingRig> rig_;
    ReleaseAtEnd release_{io_};  // declared after the rig: runs before its file waits
    int modePins_ = 0;
    int64_t start_ = 0;
    uint64_t failedBefore_ = 0;
};

// The first record's sync is held for 10 s of signal at the largest mode:
// the cycles go on, nothing counts before it is on disk, and afterwards
// every sample is in the file, once and unchanged.
TEST_F(SlowDisk, WriteHeldForTenSecondsLosesNoSampleAndNeverHoldsTheCycle) {
    Start(EveryChannelOfMode16());
    RunFor(10);
    io_.WaitHeld();
    ExpectAcquisitionUnharmed();
    EXPECT_EQ(rig_->file.RecordCount(), 0);
    EXPECT_TRUE(rig_->frame.Take().empty());
    EXPECT_GE(rig_->file.QueuedRecords(), 9);
    // The held writer holds none of the locks of the cycle and the views.
    for (CriticalSection* lock : {&rig_->engine.DataLock(), &rig_->engine.ViewListLock(),
                                  &rig_->engine.CycleLock(), &rig_->file.Lock()}) {
        if (lock->TryLock()) {
            lock->Unlock();
        } else {
            ADD_FAILURE() << "a lock of the cycle or the views is held";
        }
    }

    io_.Release();
    rig_->session.Pause();
    rig_->Stop(512);
    EXPECT_TRUE(rig_->prompt.Shown().empty());
    const int64_t records = rig_->file.RecordCount();
    EXPECT_GE(records, 10);
    const std::vector<FrameMessage> told = rig_->frame.Take();
    rig_->file.Close();
    ExpectFileOf(records, told);
}

// Two records fit in the smallest queue; the third finds it full while the
// disk is held. The operator is told, the file keeps the records queued
// before, and acquisition goes on.
TEST_F(SlowDisk, AFullQueueEndsTheFileAndAcquisitionGoesOn) {
    Start(EveryChannelOfMode16(), ProgramSettings::kWriteQueueMBMin);
    RunFor(5);
    ASSERT_EQ(rig_->prompt.Shown().size(), 1u);
    EXPECT_EQ(rig_->prompt.Shown()[0].text, RecordingTexts::kDiskTooSlow);
    EXPECT_EQ(rig_->prompt.Shown()[0].caption, RecordingTexts::kErrorCaption);
    EXPECT_FALSE(rig_->file.IsOpen());
    EXPECT_EQ(rig_->settings.RecordingFileState, kFileStateNone);
    ExpectAcquisitionUnharmed();

    io_.Release();
    rig_->file.WaitUntilWritten();
    RunFor(7);
    // The records cut meanwhile are told by the writer's thread.
    rig_->file.WaitUntilWritten();
    ExpectAcquisitionUnharmed();
    EXPECT_EQ(rig_->prompt.Shown().size(), 1u);
    const std::vector<FrameMessage> told = rig_->frame.Take();
    // Records 0 and 1 are on disk; the third and every later one are not.
    const std::vector<int32_t> numbers = RecordNumbers(told);
    ASSERT_GE(numbers.size(), 6u);
    EXPECT_EQ(numbers[0], 0);
    EXPECT_EQ(numbers[1], 1);
    for (size_t k = 2; k < numbers.size(); ++k) EXPECT_EQ(numbers[k], -1) << k;
    EXPECT_EQ(rig_->file.RecordCount(), 2);
    rig_->session.Pause();
    rig_->Stop(512);
    ExpectFileOf(2, told);
}

// A few channels of mode 4: acquisition stopped with records still queued
// behind the held sync.
RigCase FewChannelsOfMode4() {
    return {4, {0, 5, 31, 200, 256, 263}, 232, 8};
}

// Stop, then drain: the records still queued are told while the writer is
// held, and all are on disk afterwards. Meanwhile the file counts as holding
// records, so the panel stays locked and no Go can lay the file out anew.
TEST_F(SlowDisk, DrainingTellsTheRecordsStillQueuedUntilAllAreWritten) {
    Start(FewChannelsOfMode4());
    RunFor(6);
    rig_->session.Pause();
    rig_->session.Stop([&](std::chrono::milliseconds) { rig_->Cycle(512); });
    EXPECT_FALSE(rig_->control.Running());
    io_.WaitHeld();
    const int64_t queued = rig_->file.QueuedRecords();
    EXPECT_GE(queued, 6);
    EXPECT_EQ(rig_->file.RecordCount(), 0);
    EXPECT_TRUE(rig_->file.HoldsRecords());
    EXPECT_FALSE(rig_->host.panelEnabled);

    std::vector<int64_t> left;
    rig_->file.WaitUntilWritten(std::chrono::milliseconds(1), [&](int64_t records) {
        left.push_back(records);
        io_.Release();
    });
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[0], queued);
    EXPECT_EQ(rig_->file.QueuedRecords(), 0);
    EXPECT_EQ(rig_->file.RecordCount(), queued);
    const std::vector<FrameMessage> told = rig_->frame.Take();
    rig_->file.Close();
    ExpectFileOf(queued, told);
}

// Close with records still queued completes the header once they are all
// on disk.
TEST_F(SlowDisk, CloseWaitsForTheQueueAndCountsEveryRecord) {
    Start(FewChannelsOfMode4());
    RunFor(6);
    rig_->session.Pause();
    rig_->session.Stop([&](std::chrono::milliseconds) { rig_->Cycle(512); });
    io_.WaitHeld();
    const int64_t queued = rig_->file.QueuedRecords();
    EXPECT_GE(queued, 6);

    std::thread release([&] { io_.Release(); });
    rig_->file.Close();
    release.join();
    EXPECT_EQ(rig_->file.QueuedRecords(), 0);
    EXPECT_EQ(rig_->settings.RecordingFileState, kFileStateNone);
    ExpectFileOf(queued, rig_->frame.Take());
}

}  // namespace
}  // namespace ondrix::test
