#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/AcquisitionState.h"
#include "engine/ChannelList.h"
#include "engine/OutputLayout.h"
#include "engine/RecordingMessage.h"
#include "engine/SampleRing.h"
#include "engine/ViewSubscriber.h"
#include "platform/CriticalSection.h"
#include "platform/PeriodicTimer.h"

namespace ondrix {

class AmplifierDriver;
class DecimationStep;
class EngineHost;
class MarkingStep;
class ProgramSettings;
class RecordingHooks;
class ScreenSaverGuard;
class UserPrompt;

// The acquisition engine held by the main frame: the sample ring, the cycle
// that moves new frames from the ring into the channel buffers, the channel
// list and its sample block, and the three locks (taken in the order cycle,
// data, view list).
//
// Messages posted: msg::NewBatch to the recording mailbox and msg::NewData to
// each live trace window, with the values appended to the last channel of the
// list in the cycle and the channel list (read it under DataLock()).
//
// Threads: the cycle runs on the timer thread (or on whichever thread ticks it
// by hand); the window's thread (the main thread of a tool) sets the layout,
// the selection and Go. What one of them writes and the other reads goes
// through a snapshot taken under a lock or through an atomic.
class AcquisitionEngine {
  public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    using FileClock = std::function<int64_t()>;

    // timerId while cycles are ticked by hand (tests, tools with their own loop).
    static constexpr uint32_t kManualTimerId = 0xFFFFFFFFu;
    static constexpr std::chrono::milliseconds kTimerResolution{20};

    // The settings give the offset classes of the channel map's cells.
    explicit AcquisitionEngine(const ProgramSettings& settings);
    ~AcquisitionEngine();
    AcquisitionEngine(const AcquisitionEngine&) = delete;
    AcquisitionEngine& operator=(const AcquisitionEngine&) = delete;

    // Collaborators; any may be null. Set them before the timer starts.
    void SetDriver(AmplifierDriver* driver) { driver_ = driver; }
    void SetHost(EngineHost* host) { host_ = host; }
    // Rates and labels of the channel list; null: rate 0 and empty labels.
    void SetOutputLayout(const OutputLayout* layout) { layout_ = layout; }
    const OutputLayout* Layout() const { return layout_; }
    void SetPrompt(UserPrompt* prompt) { prompt_ = prompt; }
    void SetRecordingMailbox(RecordingMailbox* mailbox) { recordingMailbox_ = mailbox; }
    void SetRecordingHooks(RecordingHooks* hooks) { recording_ = hooks; }
    void SetMarkingStep(MarkingStep* step) { marking_ = step; }
    void SetDecimationStep(DecimationStep* step) { decimation_ = step; }
    void SetScreenSaverGuard(ScreenSaverGuard* guard) { screenSaver_ = guard; }
    // Tests replace the clocks; empty functions restore the system clocks.
    void SetClocks(SteadyClock steady, FileClock fileTime);
    // Tests only: runs in a tick after its timer check, before it takes the
    // cycle lock, to stop the timer in exactly that gap.
    void SetBeforeCycleLockHook(std::function<void()> hook) { beforeCycleLock_ = std::move(hook); }

    // One acquisition tick.
    void Cycle();
    // Runs Cycle() every periodMs on a timer thread, replacing a running timer.
    void StartTimer(int periodMs);
    void StopTimer();
    // Lets Cycle() run without a timer thread.
    void EnableManualTicks();

    // The hardware panel's used pin and extra channel counts.
    void SetChannelCounts(int pins, int extras);
    // The layout or a channel selection changed: rebuilds the list unless
    // the selection changed in a grid other than the hardware panel's.
    void RebuildList(ListChange change);
    // Go's buffer step: a fresh zeroed sample block, every channel attached.
    // False when memory ran out; the list is then empty. The caller tells the
    // operator once it holds none of the engine's locks.
    bool AllocateBuffers();
    // Go's final step: delivery starts with the cycle after the next.
    void StartRunning();
    // Go's screen step: keeps the screen awake until Stop().
    void KeepScreenAwake();
    // Stops acquisition; the next cycle closes the driver.
    void Stop();

    // What other threads read of the cycle's state, copied at one moment.
    struct Status {
        SpeedMode speedMode = ModeFromStatus(0);
        int32_t modeBits = 0;
        bool running = false;
        bool dataSeen = false;
        int32_t pinCount = 0;  // the layout the hardware panel last reported
        int32_t extraCount = 0;
        int32_t activeChannels = 0;
        int32_t totalSamples = 0;
    };
    // Any thread, with or without the engine's locks: takes only the status
    // lock, which is taken last and held for the copy alone.
    Status StateSnapshot() const;

    // The cycle's own state: the thread that runs the cycles, or any thread
    // while none runs (manual ticks on the calling thread, the timer stopped).
    // Other threads read StateSnapshot(); running, dataSeen and timerId are
    // atomics any thread may read.
    const AcquisitionState& State() const { return state_; }
    // Read and changed under DataLock() (the cycle, the recording thread,
    // the view threads); the window's thread rebuilds it.
    ChannelList& Channels() { return channels_; }
    // The operator's channel selection (0 off, 255 on): the window's thread
    // only (the hardware grid writes it), or the thread that sets a tool up.
    std::array<uint8_t, kChannelPositions>& ChannelStateMap() { return selection_; }
    // The selection with the offset classes the cycle measured (0 off, 255
    // on without data, 1 ... 5 the offset class + 1), as copied by the last
    // UpdateShownStates(). The window's thread only: its grids point here.
    const std::array<uint8_t, kChannelPositions>& ShownStates() const { return shownStates_; }
    // The window's thread: copies the cycle's offset classes under DataLock()
    // into ShownStates() and returns it. Call it without DataLock() held.
    const std::array<uint8_t, kChannelPositions>& UpdateShownStates() EXCLUDES(dataLock_);
    // The open views; changed and read only under ViewListLock().
    ViewSubscriberList& Views() { return views_; }
    // Posts to the views of the live signal whose trace window is open;
    // takes ViewListLock(). The cycle's thread, or any thread holding none
    // of the locks after it.
    void PostToLiveViews(const TraceMessage& message);
    // Under DataLock().
    int32_t* SampleBlock() { return sampleBlock_.get(); }
    SampleRing& Ring() { return ring_; }
    CriticalSection& CycleLock() RETURN_CAPABILITY(cycleLock_) { return cycleLock_; }
    CriticalSection& DataLock() RETURN_CAPABILITY(dataLock_) { return dataLock_; }
    CriticalSection& ViewListLock() RETURN_CAPABILITY(viewListLock_) { return viewListLock_; }

    // The text of the last failed cycle (shown only while running) and how
    // many cycles failed. Any thread.
    std::string LastError() const;
    uint64_t FailedCycles() const { return failedCycles_; }

  private:
    static constexpr uint64_t kAnyTimer = UINT64_MAX;

    void RunCycle(uint64_t timerGeneration);
    bool TakeCycleLock(uint64_t timerGeneration) TRY_ACQUIRE(true, cycleLock_);
    void CycleBody(bool& deliver, int& status, int& flags,
                   std::unique_lock<CriticalSection>& dataLock) REQUIRES(cycleLock_);
    void CheckOverrun(std::chrono::steady_clock::time_point pollTime) const;
    // The channel pass; returns whether an offset cell changed and sets count
    // to the values appended to the last channel.
    bool ChannelPass(uint32_t start, int32_t frameWords, int32_t frames, bool deliver,
                     int32_t& count) REQUIRES(dataLock_);
    void CycleTail(int status, int flags, bool failed) REQUIRES(cycleLock_);
    void Fail(const std::string& text);
    void StopTimerLocked() REQUIRES(cycleLock_);
    // The cycle's thread, under the cycle lock: the mode it now reads.
    void SetSpeedMode(SpeedMode mode) REQUIRES(cycleLock_);
    // The combined map of ShownStates(), under DataLock().
    void CopyShownStates() REQUIRES(dataLock_);

    const ProgramSettings& settings_;
    SampleRing ring_;
    AcquisitionState state_;
    ChannelList channels_;
    std::array<uint8_t, kChannelPositions> selection_{};
    // Per cell, what the cycle measured: 255 no data, 1 ... 5 the offset class + 1.
    std::array<uint8_t, kChannelPositions> offsetLevels_ GUARDED_BY(dataLock_);
    std::array<uint8_t, kChannelPositions> shownStates_{};
    ViewSubscriberList views_;
    std::unique_ptr<int32_t[]> sampleBlock_;
    bool screenSaved_ = false;

    CriticalSection cycleLock_;
    CriticalSection dataLock_ ACQUIRED_AFTER(cycleLock_);
    CriticalSection viewListLock_ ACQUIRED_AFTER(dataLock_);
    // Last of all: guards the copy of what StateSnapshot() reads and the
    // cycle writes (speed mode and bits, layout counts).
    mutable CriticalSection statusLock_;

    AmplifierDriver* driver_ = nullptr;
    EngineHost* host_ = nullptr;
    const OutputLayout* layout_ = nullptr;
    UserPrompt* prompt_ = nullptr;
    RecordingMailbox* recordingMailbox_ = nullptr;
    RecordingHooks* recording_ = nullptr;
    MarkingStep* marking_ = nullptr;
    DecimationStep* decimation_ = nullptr;
    ScreenSaverGuard* screenSaver_ = nullptr;
    SteadyClock steadyNow_;
    FileClock fileTimeNow_;
    std::function<void()> beforeCycleLock_;

    std::chrono::steady_clock::time_point lastGoodPoll_{};
    PeriodicTimer timer_;
    std::atomic<uint64_t> timerGeneration_{0};
    uint32_t nextTimerId_ = 1;

    mutable CriticalSection errorLock_;
    std::string lastError_ GUARDED_BY(errorLock_);
    std::atomic<uint64_t> failedCycles_{0};
};

}  // namespace ondrix
