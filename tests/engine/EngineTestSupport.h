#pragma once

// An acquisition engine wired to the simulated amplifier in step mode, with
// fakes for the windows around it. Cycles are ticked by hand; the driver's
// pause between polls steps the simulator instead of sleeping.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "engine/EngineHost.h"
#include "engine/OutputLayout.h"
#include "engine/RecordingHooks.h"
#include "engine/SpeedMode.h"
#include "settings/ProgramSettings.h"
#include "support/SimLibrary.h"
#include "support/TestDoubles.h"

namespace ondrix::test {

// The window and the hardware panel's model in one: the mode shown sets the
// rates unless a test chooses them.
class FakeHost : public EngineHost, public OutputLayout {
  public:
    void ShowMode(int modeNumber) override {
        std::lock_guard lock(mutex);
        shownModes.push_back(modeNumber);
        mode = modeNumber;
    }
    void ShowFlags(int flags) override {
        std::lock_guard lock(mutex);
        shownFlags.push_back(flags);
    }
    void RefreshChannelGrids() override { ++gridRefreshes; }
    void RefreshCommandStates() override { ++commandRefreshes; }
    void SetHardwarePanelEnabled(bool enabled) override { panelEnabled = enabled; }
    int DataOutputRate() const override {
        return dataRate != 0 ? dataRate : ModeFromNumber(mode).rate;
    }
    int StatusOutputRate() const override {
        return statusRate != 0 ? statusRate : ModeFromNumber(mode).rate;
    }
    std::string ChannelLabel(int position) const override { return "L" + std::to_string(position); }

    std::mutex mutex;
    std::vector<int> shownModes;
    std::vector<int> shownFlags;
    std::atomic<int> mode{-1};
    int dataRate = 0;    // 0: the mode's rate
    int statusRate = 0;  // 0: the mode's rate
    std::atomic<int> gridRefreshes{0};
    std::atomic<int> commandRefreshes{0};
    std::atomic<bool> panelEnabled{false};
};

class FakeRecording : public RecordingHooks {
  public:
    void SetStartTime(int64_t fileTime) override { startTime = fileTime; }
    bool IsOpen() const override { return open; }
    bool IsOpenForWriting() const override { return open; }
    bool IsSetUp() const override { return setUp; }
    bool HoldsRecords() const override { return records; }
    void SetUpAgain(const ChannelList& channels) override { setUpFor = channels.Count(); }
    int FilePinCount() const override { return 32; }
    int FileExtraCount() const override { return 8; }

    bool open = true, setUp = true, records = false;
    int setUpFor = -1;
    int64_t startTime = 0;
};

// The value a channel record should hold for frame `frame`.
inline int32_t ExpectedValue(int slot, int64_t frame) {
    SimLibrary& sim = SimLibrary::Instance();
    if (slot <= 1) return static_cast<int32_t>((sim.Word(1, frame) >> 8) & 0xFFFF);
    return static_cast<int32_t>(sim.Word(slot, frame)) >> 8;
}

// Reads every channel after each cycle through copies of its record, as the
// views and the recording thread do, and checks that the values continue
// without a gap or a repeat and equal the simulator's for their frames.
class BatchChecker {
  public:
    using Expected = std::function<int32_t(int slot, int64_t frame)>;

    explicit BatchChecker(Expected expected = ExpectedValue) : expected_(std::move(expected)) {}

    // After a cycle that delivered `frames` frames starting at `firstFrame`.
    // Returns false (with a test failure) at the first wrong value.
    bool Check(const std::vector<AcqChannel>& copies, int64_t firstFrame, int64_t frames) {
        if (last_.size() != copies.size()) {
            last_.assign(copies.size(), 0);
            started_.assign(copies.size(), false);
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            AcqChannel reader = copies[i];
            const int slot = reader.slot;
            if (reader.cycleCount != frames) {
                ADD_FAILURE() << "channel " << reader.name << " got " << reader.cycleCount
                              << " values for " << frames << " frames";
                return false;
            }
            // The value before the batch: the last one read, or after a
            // reset a copy of the batch's first.
            const int32_t joined = reader.ReadNext();
            const int32_t wantJoined = started_[i] ? last_[i] : expected_(slot, firstFrame);
            if (frames > 0 && joined != wantJoined) {
                ADD_FAILURE() << "channel " << reader.name << " does not join at frame "
                              << firstFrame << ": " << joined << " != " << wantJoined;
                return false;
            }
            for (int64_t k = 0; k < frames; ++k) {
                const int32_t v = reader.ReadNext();
                const int32_t want = expected_(slot, firstFrame + k);
                if (v != want) {
                    ADD_FAILURE() << "channel " << reader.name << " frame " << firstFrame + k
                                  << ": " << v << " != " << want;
                    return false;
                }
                last_[i] = v;
            }
            if (frames > 0) started_[i] = true;
        }
        return true;
    }

  private:
    Expected expected_;
    std::vector<int32_t> last_;
    std::vector<bool> started_;
};

class SimEngine {
  public:
    using Clock = std::chrono::steady_clock;

    // Frames the driver's poll pause writes when the pointer has not moved.
    int64_t framesPerPollWait = 64;

    explicit SimEngine(int mode) : sim(SimLibrary::Instance()) {
        sim.Reset(true);
        sim.Set("Mode", mode);
        const std::string error = driver.Bind(SimLibrary::Path(), true);
        if (!error.empty()) throw std::runtime_error("bind: " + error);
        driver.SetPollWait([this] { sim.step(framesPerPollWait); });
        engine.SetDriver(&driver);
        engine.SetHost(&host);
        engine.SetOutputLayout(&host);
        engine.SetPrompt(&prompt);
        engine.SetRecordingMailbox(&recording);
        engine.SetClocks([this] { return now; }, [this] { return fileTime; });
        engine.EnableManualTicks();
    }

    // Monitoring ticks until the engine follows the simulator's mode.
    void Settle() {
        for (int i = 0; i < 3; ++i) engine.Cycle();
    }

    // Layout, buffers and running, then the first cycle (it opens the driver
    // and only takes its bearings). sessionStart is the frame at ring word 0.
    void Go(int pins, int extras) {
        engine.SetChannelCounts(pins, extras);
        if (!engine.AllocateBuffers()) throw std::runtime_error("no buffers");
        engine.StartRunning();
        sessionStart = sim.Frame();
        engine.Cycle();
        TakeCopies();
    }

    // Switches on the cells of `positions` (everything else off).
    void SwitchOn(const std::vector<int>& positions) {
        engine.ChannelStateMap().fill(0);
        for (int p : positions) engine.ChannelStateMap()[p] = 255;
    }

    // The frame the next delivered sample comes from.
    int64_t NextFrame() const {
        const AcquisitionState& s = engine.State();
        return sessionStart + static_cast<int64_t>(s.consumedWords / s.frameWords);
    }

    // Copies of the channel records as a reader takes them.
    std::vector<AcqChannel> TakeCopies() {
        std::lock_guard lock(engine.DataLock());
        const ChannelList& list = engine.Channels();
        std::vector<AcqChannel> copies(list.Data(), list.Data() + list.Count());
        return copies;
    }

    SimLibrary& sim;
    AmplifierDriver driver;
    FakeHost host;
    ScriptedPrompt prompt{PromptAnswer::Ok};
    CollectingMailbox<msg::NewBatch> recording;
    Clock::time_point now{};
    int64_t fileTime = 133'000'000'000'000'000;
    int64_t sessionStart = 0;
    ProgramSettings settings;
    AcquisitionEngine engine{settings};
};

}  // namespace ondrix::test
