/*
 * Runs the acquisition engine: a timer tick (or a manual Cycle()) takes the cycle lock, polls the
 * driver for the ring's new write pointer, checks every whole pending frame, then under the data
 * lock copies each channel's samples into its region of the sample block and measures offset
 * classes. It posts each batch to the recording mailbox and the live views. CycleTail then closes
 * the driver when acquisition stopped or failed and publishes mode and flag changes. Go's steps
 * are RebuildList (channel regions and sizes), AllocateBuffers, KeepScreenAwake and StartRunning;
 * Stop ends delivery. Any ErrorText thrown in a cycle ends up in Fail.
 */
#include "engine/AcquisitionEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "engine/AmplifierDriver.h"
#include "engine/DecimationStep.h"
#include "engine/EngineHost.h"
#include "engine/EngineTexts.h"
#include "engine/MarkingStep.h"
#include "engine/RecordingHooks.h"
#include "engine/RecordingMessage.h"
#include "platform/ErrorText.h"
#include "platform/FileTime.h"
#include "platform/ScreenSaverGuard.h"
#include "platform/UserPrompt.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

namespace {

// Every frame's first word must equal this, or the cycle fails with kTextSynchLost.
constexpr uint32_t kSyncWord = 0xFFFFFF00u;
// A channel with slot 0 reads the frame word at this slot and is treated as the status channel.
constexpr int kStatusSlot = 1;
// Extra channels' cells in the cell maps start here; pin channels use the cells below.
constexpr int kExtraCellBase = 256;
// The driver may have written this share of the ring since the last good
// poll before unread frames are at risk; the rest covers the pass itself.
constexpr int64_t kSafeRingNumerator = 3;
constexpr int64_t kSafeRingDenominator = 4;

}  // namespace

// Offset levels are filled under the data lock because they are guarded by it; every cell starts
// as "on, no data".
AcquisitionEngine::AcquisitionEngine(const ProgramSettings& settings) : settings_(settings) {
    SetClocks({}, {});
    ScopedLock data(dataLock_);
    offsetLevels_.fill(kChannelOnNoData);
}

AcquisitionEngine::~AcquisitionEngine() {
    StopTimer();
}

void AcquisitionEngine::SetClocks(SteadyClock steady, FileClock fileTime) {
    // An empty function falls back to the system clock, so tests can restore the real clocks.
    steadyNow_ = steady ? std::move(steady) : SteadyClock(&std::chrono::steady_clock::now);
    fileTimeNow_ = fileTime ? std::move(fileTime) : FileClock(&LocalFileTimeNow);
}

// ---- timer --------------------------------------------------------------

void AcquisitionEngine::StartTimer(int periodMs) {
    ScopedLock lock(cycleLock_);
    StopTimerLocked();
    // Ticks of an earlier timer carry an older generation, so RunCycle and TakeCycleLock drop
    // them.
    const uint64_t generation = ++timerGeneration_;
    timer_.Start(std::chrono::milliseconds(periodMs), kTimerResolution,
                 [this, generation] { RunCycle(generation); });
    // Timer ids skip 0, which RunCycle reads as "stopped", and kManualTimerId.
    if (nextTimerId_ == 0 || nextTimerId_ == kManualTimerId) nextTimerId_ = 1;
    state_.timerId = nextTimerId_++;
}

void AcquisitionEngine::StopTimer() {
    ScopedLock lock(cycleLock_);
    StopTimerLocked();
}

void AcquisitionEngine::StopTimerLocked() {
    // A tick waiting for the cycle lock sees the new generation and gives up,
    // so waiting for it here under the lock cannot deadlock.
    ++timerGeneration_;
    // With timerId 0 any later tick returns at RunCycle's first check.
    state_.timerId = 0;
    timer_.Stop();
}

void AcquisitionEngine::EnableManualTicks() {
    // A nonzero id lets RunCycle run; Cycle() passes kAnyTimer, so the generation check never
    // rejects a manual tick.
    state_.timerId = kManualTimerId;
}

// ---- cycle --------------------------------------------------------------

void AcquisitionEngine::Cycle() {
    RunCycle(kAnyTimer);
}

bool AcquisitionEngine::TakeCycleLock(uint64_t timerGeneration) {
    // The first try is immediate; on contention it sleeps 20 ms and then retries in 20 ms waits.
    // Only a timer tick whose generation is stale gives up; a manual tick waits indefinitely.
    if (cycleLock_.TryLock()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (!cycleLock_.TryLockFor(std::chrono::milliseconds(20))) {
        if (timerGeneration != kAnyTimer && timerGeneration != timerGeneration_) return false;
    }
    return true;
}

void AcquisitionEngine::RunCycle(uint64_t timerGeneration) {
    if (state_.timerId == 0) return;
    if (beforeCycleLock_) beforeCycleLock_();
    if (!TakeCycleLock(timerGeneration)) return;
    // Adopts the lock TakeCycleLock took, so it is released on every return.
    const ScopedLock cycle(cycleLock_, std::adopt_lock);
    // The timer may have been stopped (or replaced) between the check above
    // and taking the lock; that tick must not run a cycle after the stop.
    if (state_.timerId == 0 ||
        (timerGeneration != kAnyTimer && timerGeneration != timerGeneration_)) {
        return;
    }

    // Taken at the start of the cycle; a cycle that opens the driver clears it, so after
    // StartRunning the first cycle opens the driver and the next one delivers.
    bool deliver = state_.running;
    int status = -1;
    int flags = 0;
    // Taken by the body once the batch is accepted; released before the tail.
    std::unique_lock dataLock(dataLock_, std::defer_lock);
    bool failed = false;
    try {
        CycleBody(deliver, status, flags, dataLock);
    } catch (const ErrorText& error) {
        failed = true;
        // Only ErrorText is caught here; Fail stops acquisition if it runs and keeps the text for
        // LastError().
        Fail(error.what());
    }
    // The data lock is released before the tail, which calls the host and closes the driver.
    if (dataLock.owns_lock()) dataLock.unlock();
    CycleTail(status, flags, failed);
}

void AcquisitionEngine::CycleBody(bool& deliver, int& status, int& flags,
                                  std::unique_lock<CriticalSection>& dataLock) {
    // With no usable driver every cycle fails with the same text.
    if (driver_ == nullptr || !driver_->CanOpen()) throw ErrorText(kTextNoDrivers);
    if (!driver_->IsOpen()) {
        // Opening resets the ring pointers, and lastGoodPoll_ is reset so the overrun check
        // measures time from the open.
        driver_->Open(ring_.Data());
        state_.lastPointer = 0;
        state_.receivedWords = 0;
        state_.consumedWords = 0;
        deliver = false;
        lastGoodPoll_ = steadyNow_();
    }

    const uint32_t p = driver_->Poll(state_.lastPointer);
    const auto pollTime = steadyNow_();
    // An unchanged write pointer means nothing arrived since the last poll, which is reported as
    // an error.
    if (p == state_.lastPointer) {
        status = -1;
        throw ErrorText(kTextNoCordOrPower);
    }
    CheckOverrun(pollTime);

    uint32_t n = p - state_.lastPointer;
    // Wraparound: with a hypothetical ring of 1000 words, last 900 and p 100, n = 100 - 900 + 1000
    // = 200 words.
    if (p < state_.lastPointer) n += SampleRing::kWords;
    state_.receivedWords += n;

    const uint32_t start = static_cast<uint32_t>(state_.consumedWords & SampleRing::kMask);
    // The mode bits are read from the top bits of the status word, word 1 of the first pending
    // frame.
    int s = static_cast<int>((ring_[start + 1] >> 25) & kModeBitsMask);
    status = s;
    // A negative frame size means it is unknown; it is taken from the status just read.
    if (state_.frameWords < 0) {
        SetSpeedMode(ModeFromStatus(status));
        state_.frameWords = state_.speedMode.frameWords;
    }
    // One value for the whole cycle, even if the hardware panel resets it.
    const int32_t frameWords = state_.frameWords;
    int32_t frames = 0;
    if (frameWords != 0) {
        const auto pending = static_cast<int32_t>(static_cast<uint32_t>(state_.receivedWords) -
                                                  static_cast<uint32_t>(state_.consumedWords));
        // Only whole frames are taken: 250 pending words at 24 words per frame give 10 frames, and
        // 10 words stay for the next cycle.
        frames = pending / frameWords;
    }

    // Every frame is checked before any data moves; a throw leaves lastPointer and lastGoodPoll_
    // unchanged, so the overrun check keeps counting from the last good poll.
    for (int32_t j = 0; j < frames; ++j) {
        const uint32_t at = start + static_cast<uint32_t>(j) * static_cast<uint32_t>(frameWords);
        const uint32_t w0 = ring_[at];
        s = static_cast<int>(ring_[at + 1] >> 25);
        status = s;
        if (w0 != kSyncWord) {
            status = -1;
            throw ErrorText(kTextSynchLost);
        }
        if ((s & kModeBitsMask) != state_.modeBits) throw ErrorText(kTextModeChanged);
    }
    // From the last checked frame; with no whole frame, from the first pending frame's status
    // word.
    flags = FlagsFromStatus(s);

    state_.lastPointer = p;
    lastGoodPoll_ = pollTime;
    // Taken only after validation, so a failing cycle never holds the data lock.
    dataLock.lock();
    dataLock_.AssertHeld();

    int32_t count = 0;
    const bool redraw = ChannelPass(start, frameWords, frames, deliver, count);
    if (decimation_ != nullptr) decimation_->EndPass();

    if (redraw) {
        if (host_ != nullptr) host_->RefreshChannelGrids();
        std::lock_guard lock(viewListLock_);
        // The view list lock is taken while the data lock is held, which is the documented order.
        for (ViewSubscriber* view : views_) view->RedrawGrids();
    }

    if (deliver && frames > 0) {
        if (recordingMailbox_ != nullptr) {
            // runSamples is the run's sample index of this batch's first value; it advances only
            // after both posts.
            recordingMailbox_->Post(msg::NewBatch{count, &channels_, state_.runSamples});
        }
        PostToLiveViews(msg::NewData{count, &channels_, state_.runSamples});
        state_.runSamples += count;
    }

    // Whole frames only; a partial frame stays unconsumed.
    state_.consumedWords += static_cast<uint64_t>(static_cast<int64_t>(frameWords) * frames);

    if (!state_.dataSeen) {
        state_.dataSeen = true;
        // Happens once per engine: the first successful body refreshes the command states.
        if (host_ != nullptr) host_->RefreshCommandStates();
    }
}

void AcquisitionEngine::CheckOverrun(std::chrono::steady_clock::time_point pollTime) const {
    const int64_t wordsPerSecond = static_cast<int64_t>(state_.frameWords) * state_.speedMode.rate;
    // With an unknown frame size or rate there is no limit to check.
    if (wordsPerSecond <= 0) return;
    // A hypothetical ring of 4000 words at 1000 words per second gives 4000 * 3 / 4 * 1000000 /
    // 1000 = 3000000 µs, so a gap of three seconds since the last good poll fails.
    const int64_t safeMicroseconds = static_cast<int64_t>(SampleRing::kWords) * kSafeRingNumerator /
                                     kSafeRingDenominator * 1'000'000 / wordsPerSecond;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(pollTime - lastGoodPoll_);
    if (elapsed.count() >= safeMicroseconds) throw ErrorText(kTextRingOverrun);
}

bool AcquisitionEngine::ChannelPass(uint32_t start, int32_t frameWords, int32_t frames,
                                    bool deliver, int32_t& count) {
    const uint32_t* ring = ring_.Data();
    const auto stride = static_cast<uint32_t>(frameWords);
    bool redraw = false;
    count = 0;

    for (int listIndex = 0; listIndex < channels_.Count(); ++listIndex) {
        AcqChannel& channel = channels_[listIndex];
        // count is reset per channel, so the caller gets the last channel's count.
        const int slot = channel.slot == 0 ? kStatusSlot : channel.slot;
        const bool isStatus = slot == kStatusSlot;
        channel.cycleStart = static_cast<int32_t>(channel.writePos);
        channel.cycleCount = 0;
        if (slot < kMaxSlots) state_.offsetSum[slot] = 0;
        count = 0;

        // BeginChannel decides whether this channel's values go through the decimation filter.
        const bool filtered =
            decimation_ != nullptr && decimation_->BeginChannel(listIndex, isStatus);

        if (deliver && state_.firstSampleTime == 0) {
            const int rate = layout_ != nullptr ? layout_->DataOutputRate() : 0;
            int64_t first = fileTimeNow_();
            // The start time is pushed back by the batch length: 50 frames at 500 per second go
            // back 0.1 s in file-time ticks.
            if (rate > 0) first -= static_cast<int64_t>(frames) * kFileTimeTicksPerSecond / rate;
            state_.firstSampleTime = first;
            if (recording_ != nullptr) recording_->SetStartTime(first);
        }

        int32_t offsetSum = 0;
        uint32_t at = start + static_cast<uint32_t>(slot);
        // While not delivering, data channels are only measured for their offset; nothing is
        // appended.
        if (!deliver) {
            if (!isStatus) {
                for (int32_t k = 0; k < frames; ++k, at += stride) {
                    offsetSum += SampleRing::Value(ring[at & SampleRing::kMask]) >> 14;
                }
            }
        } else if (isStatus || filtered) {
            for (int32_t k = 0; k < frames; ++k, at += stride) {
                int32_t v = SampleRing::Value(ring[at & SampleRing::kMask]);
                if (isStatus) {
                    // The status channel keeps the low 16 bits, which the marking step may change.
                    v &= 0xFFFF;
                    if (marking_ != nullptr) {
                        v = static_cast<int32_t>(marking_->Mark(static_cast<uint32_t>(v)));
                    }
                } else {
                    offsetSum += v >> 14;
                }
                if (filtered) {
                    int32_t out = 0;
                    // When the filter yields no output for this input, nothing is appended or
                    // counted.
                    if (!decimation_->Feed(v, &out)) continue;
                    v = out;
                }
                channel.Append(v);
                ++count;
            }
        } else {
            // Unfiltered data channel: the hot path, without calls per sample.
            int32_t* items = channel.items;
            const auto capacity = static_cast<uint32_t>(channel.capacity);
            uint32_t writePos = channel.writePos;
            const bool store = items != nullptr && capacity != 0;
            for (int32_t k = 0; k < frames; ++k, at += stride) {
                const int32_t v = SampleRing::Value(ring[at & SampleRing::kMask]);
                offsetSum += v >> 14;
                if (!store) continue;
                // Resets a write position that is out of range before the first store.
                if (writePos >= capacity) writePos = 0;
                items[writePos] = v;
                if (++writePos == capacity) writePos = 0;
            }
            // Counted even when the channel has no storage, so the posted count matches the
            // frames.
            count = frames;
            if (store) {
                channel.writePos = writePos;
                channel.unread += frames;
                channel.free -= frames;
            }
        }

        if (deliver) channel.EndCycle(count);

        // A slot beyond the current frame (a list not yet rebuilt after a mode
        // change) has no offset in this frame and no cell to write.
        if (frames > 0 && !isStatus && slot < frameWords && slot < kMaxSlots) {
            // The mean of v >> 14 over the frames, made absolute, selects the offset class; its
            // value plus one is stored.
            const int32_t mean = std::abs(offsetSum / frames);
            const int32_t level = settings_.OffsetClass(mean) + 1;
            state_.offsetSum[slot] = level;
            const int pin = slot - 2;
            const int cell =
                pin < state_.pinChannels ? pin : kExtraCellBase + (pin - state_.pinChannels);
            if (cell >= 0 && cell < kChannelPositions && offsetLevels_[cell] != level) {
                offsetLevels_[cell] = static_cast<uint8_t>(level);
                redraw = true;
            }
        } else if (slot < kMaxSlots && !isStatus) {
            // Without a usable frame the raw sum is stored instead of a level.
            state_.offsetSum[slot] = offsetSum;
        }
    }
    return redraw;
}

void AcquisitionEngine::Fail(const std::string& text) {
    {
        ScopedLock lock(errorLock_);
        lastError_ = text;
    }
    ++failedCycles_;
    if (state_.running) {
        // Only a running acquisition is stopped and the operator told; a failure while idle is
        // only recorded.
        Stop();
        if (prompt_ != nullptr) prompt_->Show(text, "", PromptIcon::None);
    }
}

void AcquisitionEngine::CycleTail(int status, int flags, bool failed) {
    // Closing when stopped or failed makes the next cycle reopen the driver and reset the
    // pointers.
    if (driver_ != nullptr && driver_->CanOpen() && (!state_.running || failed) &&
        driver_->IsOpen()) {
        driver_->Close();
    }
    const int m = status & kModeBitsMask;
    // modeShown forces the first tail to publish the mode even when the bits match.
    if (m != state_.modeBits || !state_.modeShown) {
        SetSpeedMode(ModeFromStatus(m));
        state_.frameWords = state_.speedMode.frameWords;
        state_.pinChannels = state_.speedMode.pinChannels;
        if (host_ != nullptr) host_->ShowMode(state_.speedMode.mode);
        {
            ScopedLock published(statusLock_);
            // Written under the status lock so StateSnapshot() reads bits and speed mode together.
            state_.modeBits = m;
        }
        state_.modeShown = true;
    }
    // The host is told about flags only when they change.
    if (flags != state_.shownFlags) {
        if (host_ != nullptr) host_->ShowFlags(flags);
        state_.shownFlags = flags;
    }
}

std::string AcquisitionEngine::LastError() const {
    ScopedLock lock(errorLock_);
    return lastError_;
}

void AcquisitionEngine::SetSpeedMode(SpeedMode mode) {
    ScopedLock status(statusLock_);
    state_.speedMode = mode;
}

AcquisitionEngine::Status AcquisitionEngine::StateSnapshot() const {
    Status status;
    // running and dataSeen are read outside the status lock.
    status.running = state_.running;
    status.dataSeen = state_.dataSeen;
    ScopedLock lock(statusLock_);
    status.speedMode = state_.speedMode;
    status.modeBits = state_.modeBits;
    status.pinCount = state_.pinCount;
    status.extraCount = state_.extraCount;
    status.activeChannels = state_.activeChannels;
    status.totalSamples = state_.totalSamples;
    return status;
}

void AcquisitionEngine::CopyShownStates() {
    for (int cell = 0; cell < kChannelPositions; ++cell) {
        // A cell that is off shows as off; every other cell shows the level the cycle measured.
        shownStates_[cell] = selection_[cell] == kChannelOff ? kChannelOff : offsetLevels_[cell];
    }
}

const std::array<uint8_t, kChannelPositions>& AcquisitionEngine::UpdateShownStates() {
    ScopedLock lock(dataLock_);
    CopyShownStates();
    return shownStates_;
}

// ---- start and stop ------------------------------------------------------

void AcquisitionEngine::PostToLiveViews(const TraceMessage& message) {
    std::lock_guard lock(viewListLock_);
    for (ViewSubscriber* view : views_) {
        if (view->ShowsLiveSignal() && view->TraceWindowOpen()) view->PostTrace(message);
    }
}

void AcquisitionEngine::StartRunning() {
    // Under the cycle lock, so no cycle sees running set with the old start time; a zero start
    // time makes the next delivering pass stamp a new one.
    ScopedLock lock(cycleLock_);
    state_.firstSampleTime = 0;
    state_.runSamples = 0;
    state_.running = true;
}

void AcquisitionEngine::KeepScreenAwake() {
    // Engaged once; Stop releases it.
    if (screenSaver_ != nullptr && !screenSaved_) {
        screenSaver_->Engage();
        screenSaved_ = true;
    }
}

void AcquisitionEngine::Stop() {
    state_.running = false;
    const bool fileHoldsRecords =
        recording_ != nullptr && recording_->IsOpenForWriting() && recording_->HoldsRecords();
    // The hardware panel is re-enabled only when the open file holds no records.
    if (!fileHoldsRecords && host_ != nullptr) host_->SetHardwarePanelEnabled(true);
    // Bounded: stop may run on the timer thread. The list is only walked
    // while held, since the window thread may be changing it.
    if (viewListLock_.TryLockFor(std::chrono::milliseconds(1000))) {
        const ScopedLock views(viewListLock_, std::adopt_lock);
        // Every view, live or not, receives an empty NewData.
        for (ViewSubscriber* view : views_) view->PostTrace(msg::NewData{});
    }
    if (screenSaved_) {
        if (screenSaver_ != nullptr) screenSaver_->Release();
        screenSaved_ = false;
    }
}

// ---- channel layout -----------------------------------------------------

void AcquisitionEngine::SetChannelCounts(int pins, int extras) {
    {
        ScopedLock status(statusLock_);
        state_.pinCount = std::clamp(pins, 0, kChannelPositions);
        // Extra counts are limited to the cells from kExtraCellBase to the end of the map.
        state_.extraCount = std::clamp(extras, 0, kChannelPositions - kExtraCellBase);
    }
    {
        std::lock_guard lock(viewListLock_);
        for (ViewSubscriber* view : views_) {
            if (view->ShowsLiveSignal()) view->SetChannelCounts(pins, extras);
        }
    }
    {
        ScopedLock lock(cycleLock_);
        // The frame size and pin count are reset from the current speed mode under the cycle lock.
        state_.frameWords = state_.speedMode.frameWords;
        state_.pinChannels = state_.speedMode.pinChannels;
    }
    RebuildList(ListChange::Layout);
}

void AcquisitionEngine::RebuildList(ListChange change) {
    if (change != ListChange::OtherGrid) {
        // The mode as the cycle last set it: this thread does not hold the cycle lock.
        const int mode = StateSnapshot().speedMode.mode;
        ScopedLock lock(dataLock_);
        // A cell the operator turned off has no data when it is turned on again.
        for (int cell = 0; cell < kChannelPositions; ++cell) {
            // With no valid mode every cell is reset to "on, no data".
            if (mode <= 0 || selection_[cell] == kChannelOff)
                offsetLevels_[cell] = kChannelOnNoData;
        }
        CopyShownStates();
        if (mode <= 0 && host_ != nullptr) host_->RefreshChannelGrids();
        int32_t activeChannels = 0;
        channels_.Clear();

        const int statusRate = layout_ != nullptr ? layout_->StatusOutputRate() : 0;
        const int dataRate = layout_ != nullptr ? layout_->DataOutputRate() : 0;
        // Status values per data value; 0 when either rate is 0.
        const int ratio = statusRate != 0 && dataRate != 0 ? statusRate / dataRate : 0;

        AcqChannel channel;
        // The status channel's region comes first: one minute of values at offset 0; with a status
        // rate of 100 that is 6000 values, and the next region starts at 6001.
        channel.Construct(0, -1, 0, statusRate * 60, statusRate, kTextStatusLabel, ratio);
        channels_.Append(channel);
        int offset = statusRate * 60 + 1;

        auto addData = [&](int slot, int position) {
            ++activeChannels;
            const std::string label = layout_ != nullptr ? layout_->ChannelLabel(position) : "";
            channel.Construct(slot, position, offset, dataRate * 60, dataRate, label.c_str(), 1);
            channels_.Append(channel);  // left out when the list cannot grow; its region stays
            offset += dataRate * 60 + 1;
        };
        for (int i = 0; i < state_.pinCount; ++i) {
            // Pin i reads frame slot i + 2; extra k reads slot pinChannels + k + 2.
            if (selection_[i] != 0) addData(i + 2, i);
        }
        for (int k = 0; k < state_.extraCount; ++k) {
            if (selection_[kExtraCellBase + k] != 0) {
                addData(state_.pinChannels + k + 2, kExtraCellBase + k);
            }
        }
        {
            ScopedLock status(statusLock_);
            state_.activeChannels = activeChannels;
            // The final offset is the sample block's size: status rate 100 and two data channels
            // at 500 give 6001 + 2 * 30001 = 66003.
            state_.totalSamples = offset;
        }

        if (recording_ != nullptr && recording_->IsOpenForWriting() && recording_->IsSetUp() &&
            !recording_->HoldsRecords()) {
            // The file is set up again only while it holds no records.
            recording_->SetUpAgain(channels_);
        }
    }

    std::lock_guard lock(viewListLock_);
    for (ViewSubscriber* view : views_) {
        if (!view->ShowsLiveSignal() && recording_ != nullptr && recording_->IsOpen()) {
            // Views not showing the live signal take the open file's channel counts.
            view->SetChannelCounts(recording_->FilePinCount(), recording_->FileExtraCount());
            view->RedrawGrids();
        }
        view->PostPanel(msg::SelectionChanged{});
    }
}

bool AcquisitionEngine::AllocateBuffers() {
    ScopedLock lock(dataLock_);
    // The old block is freed before the new one is allocated.
    sampleBlock_.reset();
    if (state_.totalSamples > 0) {
        // Without exceptions: Go reports "No memory for channel buffer".
        sampleBlock_.reset(new (std::nothrow) int32_t[state_.totalSamples]);
        if (!sampleBlock_) {
            // On failure the list is cleared, so no channel points into the freed block.
            channels_.Clear();
            return false;
        }
        std::memset(sampleBlock_.get(), 0, sizeof(int32_t) * state_.totalSamples);
    }
    for (int i = 0; i < channels_.Count(); ++i) {
        // Each channel attaches at the offset given when RebuildList constructed it.
        if (sampleBlock_) channels_[i].Attach(sampleBlock_.get());
    }
    return true;
}

}  // namespace ondrix
