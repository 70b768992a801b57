#pragma once

// The acquisition session as the programs build it, around the simulated
// amplifier stepped by hand.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineTestSupport.h"
#include "session/AcquisitionSession.h"
#include "settings/ProgramSettings.h"
#include "support/SessionInternals.h"

namespace ondrix::test {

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
        ports.streamClock = [this] { return streamTime; };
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
    // What the live streams' clock reads; the test moves it.
    double streamTime = 0.0;
};

}  // namespace ondrix::test
