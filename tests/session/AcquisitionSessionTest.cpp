// The acquisition session as the programs build it, against the simulated
// amplifier in step mode: its own wiring carries every sample from the
// driver through the engine and the recording thread into the file.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "bdf/BdfMainHeader.h"
#include "engine/EngineTestSupport.h"
#include "session/AcquisitionSession.h"
#include "settings/ProgramSettings.h"
#include "support/SessionInternals.h"
#include "support/TempFolder.h"
#include "tools/RecorderChecks.h"

namespace ondrix::test {
namespace {

constexpr int kMode = 4;  // 2048 Hz, 232 pin and 8 extra channels
constexpr int kModePins = 232;
constexpr int kCycle = 512;
const std::vector<int> kCells = {0, 5, 31, 200, 256, 263};

// The session's ports and the stepped simulator around it. Cycles are
// ticked by hand; the session is made by Open().
class SessionRig {
  public:
    SessionRig() : sim(SimLibrary::Instance()) {
        sim.Reset(true);
        sim.Set("Mode", kMode);
        const std::string error = driver.Bind(SimLibrary::Path(), true);
        if (!error.empty()) throw std::runtime_error("bind: " + error);
        driver.SetPollWait([this] { sim.step(64); });
        settings.AcqAndTrig.FrameLen = 500;  // 1024 samples: two cycles
        settings.AcqAndTrig.AcqMode = 0;
        settings.MainTimer = 250;
    }

    AcquisitionSession& Open() {
        AcquisitionSession::Ports ports;
        ports.host = &host;
        ports.enginePrompt = &enginePrompt;
        ports.filePrompt = &filePrompt;
        ports.frameMailbox = &frame;
        ports.timerStarter = [](int) {};
        session.emplace(settings, driver, ports);
        // Fixed clocks: no overrun however slowly the cycles are ticked.
        SessionInternals::Engine(*session).SetClocks(
            [] { return std::chrono::steady_clock::time_point{}; },
            [] { return int64_t{133'000'000'000'000'000}; });
        return *session;
    }

    // Monitoring cycles until the engine follows the mode (the hardware model
    // takes it, as the panel would), then the cells.
    void Settle() {
        AcquisitionEngine& engine = SessionInternals::Engine(*session);
        for (int i = 0; i < 3; ++i) engine.Cycle();
        session->AdoptEngineMode();
        engine.ChannelStateMap().fill(0);
        for (int cell : kCells) engine.ChannelStateMap()[static_cast<size_t>(cell)] = 255;
        engine.SetChannelCounts(kModePins, 8);
    }

    // Go, then the cycle that opens the driver.
    bool Go() {
        if (session->Go() != AcquisitionSession::GoResult::Started) return false;
        sessionStart = sim.Frame();
        session->RunCycle();
        return true;
    }

    // One cycle of `frames` frames; returns the frame of its first sample.
    int64_t Cycle(int64_t frames) {
        sim.step(frames);
        const AcquisitionState& s = SessionInternals::Engine(*session).State();
        const int64_t first = sessionStart + static_cast<int64_t>(s.consumedWords / s.frameWords);
        session->RunCycle();
        return first;
    }

    SimLibrary& sim;
    ProgramSettings settings;
    AmplifierDriver driver;
    FakeHost host;
    ScriptedPrompt enginePrompt{PromptAnswer::Ok};
    ScriptedPrompt filePrompt;
    CollectingMailbox<FrameMessage> frame;
    std::optional<AcquisitionSession> session;
    int64_t sessionStart = 0;
};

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
