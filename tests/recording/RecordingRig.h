#pragma once

// An acquisition session recording from the simulated amplifier in step
// mode: Go and stop, and its BdfFile. Cycles are ticked by hand; batches reach
// the file either through the recording thread or straight from the cycle.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bdf/BdfMainHeader.h"
#include "engine/AcquisitionControl.h"
#include "engine/EngineTestSupport.h"
#include "recording/BdfFile.h"
#include "recording/RecordingTestSupport.h"
#include "session/AcquisitionSession.h"
#include "session/HardwarePanelModel.h"
#include "settings/LabelTable.h"
#include "settings/ProgramSettings.h"
#include "support/SessionInternals.h"

namespace ondrix::test {

// One-second records on each rising edge of input 0, 200 ms of them
// before the trigger.
inline AcqAndTrigSettings TriggeredOnInput0() {
    AcqAndTrigSettings acq;
    acq.FrameLen = 1000;
    acq.PreTrig = 200;
    acq.PostTrig = 800;
    acq.AcqMode = 1;
    acq.TrigLoHi = 1;
    acq.TrigIdleTime = 0;
    return acq;
}

// Hands each batch to the file inside the cycle, under its data lock, as
// the recording thread would handle it right away. With `neverWait` a batch
// that finds the file's lock taken is counted in `waited` and dropped, where
// the recording thread would wait, holding the data lock the cycle needs.
class DirectBatches : public RecordingMailbox {
  public:
    explicit DirectBatches(BdfFile& file) : file_(file) {}
    bool Post(msg::NewBatch batch) override {
        std::unique_lock lock(file_.Lock(), std::defer_lock);
        if (neverWait && !lock.try_lock()) {
            ++waited;
            return false;
        }
        file_.HandleBatch(batch.count, *batch.channels);
        return true;
    }

    bool neverWait = false;
    int waited = 0;

  private:
    BdfFile& file_;
};

// The acquisition session as the program builds it, on the simulated
// amplifier and fakes for the window around it. A Direct rig replaces the
// session's recording thread by DirectBatches.
class RecordingRig {
  public:
    enum class Batches { Direct, Thread };

    // `streamClock`: the session's clock for the live streams and the run's
    // samples (empty: the LSL clock).
    RecordingRig(int mode, const AcqAndTrigSettings& acq, const std::vector<int>& cells, int pins,
                 int extras, Batches batches, std::function<double()> streamClock = {})
        : sim(SimLibrary::Instance()),
          session(Prepared(mode, acq), driver, Ports(std::move(streamClock))),
          engine(SessionInternals::Engine(session)),
          control(SessionInternals::Control(session)),
          file(SessionInternals::File(session)),
          direct(file) {
        engine.SetClocks([this] { return now; }, [this] { return fileTime; });
        // Monitoring cycles until the engine follows the simulator's mode;
        // the hardware model takes it, as the panel would.
        for (int i = 0; i < 3; ++i) session.RunCycle();
        session.AdoptEngineMode();
        // Labels that tell the channels apart: "L" and the position.
        for (int p = 0; p < LabelTable::kSlots; ++p) labels.SetLabel(p, "L" + std::to_string(p));
        session.Hardware().SetLabels(&labels);
        if (batches == Batches::Thread) {
            session.StartRecordingThread();
        } else {
            engine.SetRecordingMailbox(&direct);
        }
        engine.ChannelStateMap().fill(0);
        for (int p : cells) engine.ChannelStateMap()[static_cast<size_t>(p)] = 255;
        session.SetChannelCounts(pins, extras);
    }

    bool CreateFile(const std::string& path) {
        BdfMainHeader image;
        image.Reset();
        image.SetPatientText("P001");
        return session.CreateFile(path, image);
    }

    // Go, then the cycle that opens the driver.
    bool Go() {
        if (session.Go() != AcquisitionSession::GoResult::Started) return false;
        sessionStart = sim.Frame();
        session.RunCycle();
        slots.clear();
        for (int i = 0; i < engine.Channels().Count(); ++i) {
            slots.push_back(engine.Channels()[i].slot);
        }
        return true;
    }

    // The frame the next delivered sample comes from.
    int64_t NextFrame() const {
        const AcquisitionState& s = engine.State();
        return sessionStart + static_cast<int64_t>(s.consumedWords / s.frameWords);
    }

    // One cycle of `frames` frames; returns the frame of its first sample.
    // Unless the writer is meant to lag, the records the cycle completed
    // are on disk when it returns.
    int64_t Cycle(int64_t frames) {
        sim.step(frames);
        const int64_t first = NextFrame();
        if (firstFrame < 0) firstFrame = first;
        session.RunCycle();
        if (waitForWriter) file.WaitUntilWritten();
        return first;
    }

    // Stops once the record in progress is complete, ticking on meanwhile.
    void Stop(int64_t framesPerCycle) {
        stopFrame = NextFrame();
        session.Stop([&](std::chrono::milliseconds) { Cycle(framesPerCycle); });
        file.EndThread();
        file.WaitUntilWritten();
    }

    SimLibrary& sim;
    AmplifierDriver driver;
    ProgramSettings settings;
    FakeHost host;
    ScriptedPrompt enginePrompt{PromptAnswer::Ok};
    ScriptedPrompt prompt;  // the file's
    CollectingMailbox<FrameMessage> frame;
    LabelTable labels;
    std::chrono::steady_clock::time_point now{};
    int64_t fileTime = 133'000'000'000'000'000;
    AcquisitionSession session;
    AcquisitionEngine& engine;
    AcquisitionControl& control;
    BdfFile& file;
    DirectBatches direct;
    std::vector<int> slots;  // frame word of each list entry, status first
    int64_t sessionStart = 0;
    int64_t firstFrame = -1;  // frame of the first delivered sample
    int64_t stopFrame = -1;   // no trigger is accepted from this frame on
    bool waitForWriter = true;

  private:
    // The simulator in `mode`, the driver bound to it and the settings, before
    // the session is made of them.
    ProgramSettings& Prepared(int mode, const AcqAndTrigSettings& acq) {
        sim.Reset(true);
        sim.Set("Mode", mode);
        const std::string error = driver.Bind(SimLibrary::Path(), true);
        if (!error.empty()) throw std::runtime_error("bind: " + error);
        driver.SetPollWait([this] { sim.step(64); });
        settings.AcqAndTrig = acq;
        settings.MainTimer = 250;
        return settings;
    }

    AcquisitionSession::Ports Ports(std::function<double()> streamClock) {
        AcquisitionSession::Ports ports;
        ports.streamClock = std::move(streamClock);
        ports.host = &host;
        ports.enginePrompt = &enginePrompt;
        ports.filePrompt = &prompt;
        ports.frameMailbox = &frame;
        ports.timerStarter = [](int) {};
        return ports;
    }
};

}  // namespace ondrix::test
