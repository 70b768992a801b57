#pragma once

// The engine, Go and stop, and a BdfFile recording from the simulated
// amplifier in step mode. Cycles are ticked by hand; batches reach the file
// either through the recording thread or straight from the cycle.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bdf/BdfMainHeader.h"
#include "engine/AcquisitionControl.h"
#include "engine/EngineTestSupport.h"
#include "recording/BdfFile.h"
#include "recording/RecordingTestSupport.h"
#include "settings/ProgramSettings.h"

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

class RecordingRig {
  public:
    enum class Batches { Direct, Thread };

    RecordingRig(int mode, const AcqAndTrigSettings& acq, const std::vector<int>& cells, int pins,
                 int extras, Batches batches)
        : e(mode), direct(file) {
        e.Settle();
        settings.AcqAndTrig = acq;
        settings.MainTimer = 250;
        file.SetPrompt(&prompt);
        file.SetFrameMailbox(&frame);
        file.SetDataLock(&e.engine.DataLock());
        control = std::make_unique<AcquisitionControl>(e.engine, settings);
        control->SetHost(&e.host);
        control->SetPrompt(&e.prompt);
        control->SetRecordingHooks(&file);
        control->SetTimerStarter([](int) {});
        if (batches == Batches::Thread) {
            file.StartThread();
            e.engine.SetRecordingMailbox(&file.ThreadMailbox());
        } else {
            e.engine.SetRecordingMailbox(&direct);
        }
        e.SwitchOn(cells);
        e.engine.SetChannelCounts(pins, extras);
    }

    ~RecordingRig() { file.EndThread(); }

    bool CreateFile(const std::string& path) {
        BdfMainHeader image;
        image.Reset();
        image.SetPatientText("P001");
        return file.CreateFile(path, image);
    }

    // Go, then the cycle that opens the driver.
    bool Go() {
        if (control->Go() != AcquisitionControl::GoResult::Started) return false;
        e.sessionStart = e.sim.Frame();
        e.engine.Cycle();
        slots.clear();
        for (int i = 0; i < e.engine.Channels().Count(); ++i) {
            slots.push_back(e.engine.Channels()[i].slot);
        }
        return true;
    }

    // One cycle of `frames` frames; returns the frame of its first sample.
    // Unless the writer is meant to lag, the records the cycle completed
    // are on disk when it returns.
    int64_t Cycle(int64_t frames) {
        e.sim.step(frames);
        const int64_t first = e.NextFrame();
        if (firstFrame < 0) firstFrame = first;
        e.engine.Cycle();
        if (waitForWriter) file.WaitUntilWritten();
        return first;
    }

    // Stops once the record in progress is complete, ticking on meanwhile.
    void Stop(int64_t framesPerCycle) {
        stopFrame = e.NextFrame();
        control->StopAndWait([&](std::chrono::milliseconds) { Cycle(framesPerCycle); });
        file.EndThread();
        file.WaitUntilWritten();
    }

    SimEngine e;
    ProgramSettings settings;
    ScriptedPrompt prompt;
    CollectingMailbox<FrameMessage> frame;
    BdfFile file{settings};
    DirectBatches direct;
    std::unique_ptr<AcquisitionControl> control;
    std::vector<int> slots;   // frame word of each list entry, status first
    int64_t firstFrame = -1;  // frame of the first delivered sample
    int64_t stopFrame = -1;   // no trigger is accepted from this frame on
    bool waitForWriter = true;
};

}  // namespace ondrix::test
