// Recording from the simulated amplifier through the engine, Go and the
// recording thread; every sample read back and compared with the simulator.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "recording/RecordingRig.h"
#include "recording/SimulatorRecords.h"
#include "support/HeldReadIo.h"

namespace ondrix::test {
namespace {

// Manual Write starts a stretch of back-to-back records; with writing
// disabled they are cut but not written, and the first one written again
// starts a new stretch; a pause lets the filling record complete.
TEST(RecordingEndToEnd, GatedRecordingByManualWrite) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;  // 2048 samples: four cycles
    acq.AcqMode = 0;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Direct);
    ASSERT_TRUE(rig.CreateFile(folder / "gated.bdf"));
    ASSERT_TRUE(rig.Go());
    rig.Cycle(kCycle);
    rig.Cycle(kCycle);

    rig.session.ManualWrite();
    int64_t stretch = -1;  // frame of the resume marker
    for (int j = 0; j < 28; ++j) {
        if (j == 10 || j == 18) rig.session.ToggleWriteDisabled();
        if (j == 22) rig.session.Pause();
        const int64_t first = rig.Cycle(kCycle);
        if (j == 0) stretch = first;
    }
    const std::vector<FrameMessage> done = rig.frame.Take();
    EXPECT_EQ(RecordNumbers(done), (std::vector<int32_t>{0, 1, 2, -1, -1, 3}));
    EXPECT_FALSE(rig.file.RecordInProgress());
    // The two not written reach the frame with their samples, for the views.
    const auto inStretch = [&](int64_t k, int i) { return stretch + k * 2048 + i; };
    for (const int64_t k : {3, 4}) {
        const SharedRecord& record = std::get<msg::RecordDone>(done.at(k)).record;
        ASSERT_NE(record, nullptr) << k;
        ASSERT_EQ(record->bytes.size(), static_cast<size_t>(rig.file.TotalSamples()) * 3);
        ExpectRecordFromSimulator(rig, record->bytes.data(), k, inStretch, inStretch);
    }

    // Stretch records 0, 1, 2 and 5 are in the file.
    const int64_t kept[] = {0, 1, 2, 5};
    ExpectRecordsFromSimulator(
        rig, 0, 4, [&](int64_t k, int i) { return stretch + kept[k] * 2048 + i; },
        [&](int64_t k, int i) { return stretch + kept[k] * 2048 + i; });
    const struct {
        const char* kind;
        const char* onset;
        double number;
    } texts[] = {
        {"NEW", "+0.000", 0}, {"cnt", "+1.000", 1}, {"cnt", "+2.000", 2}, {"NEW", "+5.000", 0}};
    for (int k = 0; k < 4; ++k) {
        const AnnotationFields fields = DecodeAnnotation(ReadRecord(rig.file, k).data());
        EXPECT_EQ(fields.kind, texts[k].kind) << k;
        EXPECT_EQ(fields.onset, texts[k].onset) << k;
        EXPECT_EQ(fields.number, texts[k].number) << k;
    }

    rig.Stop(kCycle);
    rig.file.Close();
    const WrittenFile written(folder / "gated.bdf");
    EXPECT_EQ(written.RecordCountField(), "0000004 ");
    EXPECT_EQ(written.DataBytes(), 4 * (64 + 7 * 2048) * 3);
    EXPECT_TRUE(rig.prompt.Shown().empty());
}

struct TriggerCase {
    int preMs;
    int pre;  // status samples before and including the trigger sample
};

class TriggeredEndToEnd : public ::testing::TestWithParam<TriggerCase> {};

// Each record holds P samples up to and including the trigger sample, the
// trigger sample again at P, and data channels starting P frames before the
// trigger frame. Batches go through the recording thread.
TEST_P(TriggeredEndToEnd, RecordsLineUpWithTheTrigger) {
    const TriggerCase c = GetParam();
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.PreTrig = c.preMs;
    acq.PostTrig = 1000 - c.preMs;
    acq.AcqMode = 1;
    acq.TrigLoHi = 1;      // input 0, pulsed by the simulator once a second
    acq.TrigIdleTime = 0;  // every pulse triggers, even the first just after Go
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Thread);
    ASSERT_TRUE(rig.CreateFile(folder / "trig.bdf"));
    ASSERT_TRUE(rig.Go());
    for (int j = 0; j < 24; ++j) rig.Cycle(kCycle - 37 + (j * 53) % 80);
    rig.Stop(kCycle);

    // The triggers: rising edges of input 0 before the stop request. Stop
    // waited for the last record to complete.
    std::vector<int64_t> triggers;
    for (int64_t f = rig.firstFrame + 1; f < rig.stopFrame; ++f) {
        if ((Inputs(f) & 1) != 0 && (Inputs(f - 1) & 1) == 0) triggers.push_back(f);
    }
    ASSERT_GE(triggers.size(), 4u);
    const int p = c.pre;
    // A trigger too early for its pre-trigger data takes zeros from the fresh buffers.
    const int64_t from = triggers[0] - p < rig.firstFrame ? 1 : 0;
    ExpectRecordsFromSimulator(
        rig, from, static_cast<int64_t>(triggers.size()),
        [&](int64_t k, int i) {
            const int64_t t = triggers[static_cast<size_t>(k)];
            return i < p ? t - p + 1 + i : t + i - p;
        },
        [&](int64_t k, int i) { return triggers[static_cast<size_t>(k)] - p + i; });
    for (size_t k = 0; k < triggers.size(); ++k) {
        const AnnotationFields fields =
            DecodeAnnotation(ReadRecord(rig.file, static_cast<int64_t>(k)).data());
        EXPECT_EQ(fields.kind, "Trg");
        EXPECT_EQ(fields.status, Inputs(triggers[k]));
        if (p == 0) {
            EXPECT_EQ(fields.number, 0);
        } else {
            EXPECT_TRUE(fields.number == -0.199 || fields.number == -0.2) << fields.number;
        }
    }
    rig.file.Close();
}

// With no file the triggered records are not numbered, and each reaches
// the frame with its samples, for the snapshot views.
TEST(RecordingEndToEnd, WithoutAFileTriggeredRecordsReachTheFrameWithTheirSamples) {
    const AcqAndTrigSettings acq = TriggeredOnInput0();
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Thread);
    ASSERT_TRUE(rig.Go());
    for (int j = 0; j < 24; ++j) rig.Cycle(kCycle);
    rig.Stop(kCycle);

    std::vector<int64_t> triggers;
    for (int64_t f = rig.firstFrame + 410; f < rig.stopFrame; ++f) {
        if ((Inputs(f) & 1) != 0 && (Inputs(f - 1) & 1) == 0) triggers.push_back(f);
    }
    ASSERT_GE(triggers.size(), 4u);
    const std::vector<FrameMessage> done = rig.frame.Take();
    ASSERT_EQ(RecordNumbers(done), std::vector<int32_t>(done.size(), -1));
    // A trigger too early for its pre-trigger data may have made one more.
    ASSERT_GE(done.size(), triggers.size());
    const size_t skip = done.size() - triggers.size();
    const int p = 409;
    for (size_t k = 0; k < triggers.size(); ++k) {
        const SharedRecord& record = std::get<msg::RecordDone>(done[skip + k]).record;
        ASSERT_NE(record, nullptr) << k;
        ASSERT_EQ(record->bytes.size(), static_cast<size_t>(rig.file.TotalSamples()) * 3);
        ExpectRecordFromSimulator(
            rig, record->bytes.data(), static_cast<int64_t>(k),
            [&](int64_t r, int i) {
                const int64_t t = triggers[static_cast<size_t>(r)];
                return i < p ? t - p + 1 + i : t + i - p;
            },
            [&](int64_t r, int i) { return triggers[static_cast<size_t>(r)] - p + i; });
    }
}

INSTANTIATE_TEST_SUITE_P(PreTrigger, TriggeredEndToEnd,
                         ::testing::Values(TriggerCase{200, 409}, TriggerCase{0, 0}));

// Manual Write opens the free gate in triggered mode: a stretch of records
// runs until the next trigger, which drops the unfinished record and gives
// its number to the triggered one.
TEST(RecordingEndToEnd, TriggerDuringFreeGateStretchTakesTheUnfinishedNumber) {
    AcqAndTrigSettings acq;
    acq.FrameLen = 300;  // 614 samples, 204 of them before the trigger
    acq.PreTrig = 100;
    acq.PostTrig = 200;
    acq.AcqMode = 1;
    acq.TrigLoHi = 1;
    TempFolder folder;
    RecordingRig rig(kMode, acq, kCells, 232, 8, RecordingRig::Batches::Direct);
    ASSERT_TRUE(rig.CreateFile(folder / "free.bdf"));
    ASSERT_TRUE(rig.Go());
    const auto nextTrigger = [](int64_t from) {
        int64_t f = from;
        while (!((Inputs(f) & 1) != 0 && (Inputs(f - 1) & 1) == 0)) ++f;
        return f;
    };

    // Open the gate once the record of a trigger is complete and the next
    // trigger is at least one stretch record and its pre-trigger time away.
    int64_t before = 0;  // triggered records made before
    for (;;) {
        rig.Cycle(256);
        const int64_t next = rig.NextFrame();
        const int64_t last = nextTrigger(next - 2048);
        if (last < next && next - last > 410 && nextTrigger(next) - next > 614 + 204) break;
        ASSERT_LT(next - rig.firstFrame, 6 * 2048) << "no gap between triggers found";
    }
    before = static_cast<int64_t>(rig.frame.Take().size());
    rig.session.ManualWrite();
    const int64_t open = rig.Cycle(256);
    const int64_t trigger = nextTrigger(open + 1);
    while (rig.NextFrame() < trigger + 410 + 256) rig.Cycle(256);

    const int64_t whole = (trigger - open) / 614;  // stretch records completed before it
    ASSERT_GE(whole, 1);
    std::vector<int32_t> want;
    for (int64_t k = 0; k <= whole; ++k) want.push_back(static_cast<int32_t>(before + k));
    EXPECT_EQ(RecordNumbers(rig.frame.Take()), want);
    ExpectRecordsFromSimulator(
        rig, before, before + whole + 1,
        [&](int64_t k, int i) {
            if (k < before + whole) return open + (k - before) * 614 + i;
            return i < 204 ? trigger - 203 + i : trigger + i - 204;
        },
        [&](int64_t k, int i) {
            return k < before + whole ? open + (k - before) * 614 + i : trigger - 204 + i;
        },
        [&](int64_t f) { return f == open ? 0x800000u : 0u; });
    const AnnotationFields last = DecodeAnnotation(ReadRecord(rig.file, before + whole).data());
    EXPECT_EQ(last.kind, "Trg");
    rig.Stop(256);
    rig.file.Close();
}

// A snapshot view's read that the disk holds for seconds keeps no batch
// waiting for the file: at mode 16 with every channel on, each cycle hands
// its batch over at once, and every sample is in the file.
TEST(RecordingEndToEnd, AReadHeldByTheDiskKeepsNoBatchWaiting) {
    constexpr int kChannels = 608;
    constexpr int kRate = 2048;
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.AcqMode = 0;
    std::vector<int> cells;
    for (int i = 0; i < kChannels; ++i) cells.push_back(i);
    TempFolder folder;
    RecordingRig rig(16, acq, cells, kChannels, 0, RecordingRig::Batches::Direct);
    HeldReadIo io{1};
    rig.file.SetReadIo(io);
    ASSERT_TRUE(rig.CreateFile(folder / "held.bdf"));
    ASSERT_TRUE(rig.Go());
    rig.session.ManualWrite();
    const int64_t stretch = rig.Cycle(kCycle);
    // A record is one second; a handful of seconds of cycles is plenty.
    for (int i = 0; i < 8 * kRate / kCycle && rig.file.RecordCount() < 1; ++i) rig.Cycle(kCycle);
    ASSERT_GE(rig.file.RecordCount(), 1);

    // A view asks for the first record; the disk holds the read.
    std::vector<uint8_t> shown(static_cast<size_t>(rig.file.TotalSamples()) * 3);
    bool read = false;
    std::thread view([&] {
        RecordSlot slot;
        slot.buffer = shown.data();
        read = rig.file.ReadRecord(0, slot);
    });
    ReleaseAndJoin end{io, view};
    io.WaitHeld();
    rig.direct.neverWait = true;
    const int64_t before = rig.file.RecordCount();
    const uint64_t failedBefore = rig.engine.FailedCycles();
    for (int j = 0; j < 4 * kRate / kCycle; ++j) rig.Cycle(kCycle);
    EXPECT_TRUE(io.Held());
    EXPECT_EQ(rig.direct.waited, 0) << "batches waited for the file";
    EXPECT_EQ(rig.file.RecordCount(), before + 4);
    EXPECT_EQ(rig.engine.FailedCycles(), failedBefore) << rig.engine.LastError();
    io.Release();
    view.join();
    EXPECT_TRUE(read);

    rig.session.Pause();
    rig.Stop(kCycle);
    EXPECT_TRUE(rig.prompt.Shown().empty());
    const auto frame = [&](int64_t k, int i) { return stretch + k * kRate + i; };
    ExpectRecordFromSimulator(rig, shown.data(), 0, frame, frame);
    ExpectRecordsFromSimulator(rig, 0, rig.file.RecordCount(), frame, frame);
}

}  // namespace
}  // namespace ondrix::test
