// The acquisition session as the programs build it, against the simulated
// amplifier in step mode: its own wiring carries every sample from the
// driver through the engine and the recording thread into the file.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "bdf/BdfMainHeader.h"
#include "session/SessionRig.h"
#include "support/TempFolder.h"
#include "tools/RecorderChecks.h"

namespace ondrix::test {
namespace {

// Manual Write records back-to-back from the next cycle on; the stop waits
// for the record in progress, Finish lets the thread write every batch and
// closes the file with its count. Every sample is the simulator's.
TEST(AcquisitionSession, RecordsEverySampleThroughItsOwnWiring) {
    TempFolder folder;
    const std::string path = folder / "session.bdf";
    SessionRig rig;
    AcquisitionSession& session = rig.Open();
    session.StartRecordingThread();
    rig.Settle();
    BdfMainHeader image;
    image.Reset();
    ASSERT_TRUE(SessionInternals::File(session).CreateFile(path, image));
    ASSERT_TRUE(rig.Go());
    rig.Cycle(kCycle);

    session.ManualWrite();
    const int64_t stretch = rig.Cycle(kCycle);
    for (int j = 0; j < 9; ++j) rig.Cycle(kCycle - 37 + (j * 53) % 80);
    const AcquisitionSession::GoResult stopped =
        session.Stop([&](std::chrono::milliseconds) { rig.Cycle(kCycle); });
    EXPECT_EQ(stopped, AcquisitionSession::GoResult::Stopped);

    const AcquisitionSession::Finished finished = session.Finish();
    EXPECT_FALSE(finished.fileLost);
    ASSERT_GE(finished.records, 5);
    EXPECT_FALSE(rig.driver.IsOpen());
    // 500-ms records of 1024 samples, and the cycle before the first record.
    EXPECT_GE(session.DeliveredValues(), finished.records * 1024 + kCycle);
    // Each record written was reported to the frame.
    EXPECT_EQ(static_cast<int64_t>(rig.frame.Take().size()), finished.records);
    EXPECT_TRUE(rig.enginePrompt.Shown().empty());
    EXPECT_TRUE(rig.filePrompt.Shown().empty());

    RecordedFile recorded(path);
    ASSERT_TRUE(recorded.Ok()) << recorded.Opened().message;
    ASSERT_EQ(recorded.Records(), finished.records);
    std::vector<int> words;
    for (const RecordChannel& c : recorded.File().Channels())
        words.push_back(WordOf(c.channelIndex, kModePins));
    ASSERT_EQ(words.size(), kCells.size());
    ExpectContinuous(recorded, {[&](size_t c, int64_t k) { return SimData(words[c], stretch + k); },
                                [&](int64_t k) { return SimInputs(stretch + k); }});
}

// Dropped while acquisition runs, the session stops the cycles and closes
// the driver, which outlives it, before the ring the driver writes into goes.
TEST(AcquisitionSession, ClosesTheDriverWhenDroppedWhileRunning) {
    SessionRig rig;
    rig.Open().StartRecordingThread();
    rig.Settle();
    ASSERT_TRUE(rig.Go());
    rig.Cycle(kCycle);
    ASSERT_TRUE(rig.driver.IsOpen());
    rig.session.reset();
    EXPECT_FALSE(rig.driver.IsOpen());
}

}  // namespace
}  // namespace ondrix::test
