// The recording thread's side of BdfFile: batches, status samples, records.
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "engine/ChannelList.h"
#include "engine/StatusWord.h"
#include "platform/FileTime.h"
#include "recording/AnnotationText.h"
#include "recording/BdfFile.h"
#include "recording/BdfHeaderWriter.h"
#include "recording/RecordingFileState.h"
#include "recording/RecordingTexts.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

namespace {

void Put24(uint8_t* at, int32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
}

// n samples as 24-bit little-endian values. On a little-endian machine each
// but the last is one 4-byte store whose top byte the next one overwrites;
// nothing is written past the last sample's 3 bytes.
void Put24Run(uint8_t* at, const int32_t* values, int32_t n) {
    if (n <= 0) return;
    if constexpr (std::endian::native == std::endian::little) {
        for (int32_t i = 0; i + 1 < n; ++i) {
            std::memcpy(at + static_cast<size_t>(i) * 3, values + i, 4);
        }
        Put24(at + static_cast<size_t>(n - 1) * 3, values[n - 1]);
    } else {
        for (int32_t i = 0; i < n; ++i) Put24(at + static_cast<size_t>(i) * 3, values[i]);
    }
}

}  // namespace

int32_t BdfFile::Next(AcqChannel& channel) {
    if (channel.items == nullptr || channel.capacity <= 0) return -1;
    int32_t pos = channel.savedReadPos;
    if (pos >= channel.capacity || pos < 0) pos = 0;
    const int32_t v = channel.items[pos];
    channel.savedReadPos = pos + 1;
    return v;
}

void BdfFile::HandleBatch(int32_t f, const ChannelList& channels) {
    std::lock_guard lock(lock_);
    if (!setUp_ || channels.Count() != listCount_) return;
    if (reopenNeeded_) ReopenPoint();

    // Each batch reads on from where the previous one stopped, so a batch
    // handled late still gets its own samples.
    for (int i = 0; i < listCount_; ++i) {
        AcqChannel& copy = listCopy_[static_cast<size_t>(i)];
        const int32_t pos = restartReading_ ? 0 : copy.savedReadPos;
        copy = channels[i];
        copy.savedReadPos = pos;
    }
    restartReading_ = false;

    // The records come out as if each frame were stored entry by entry in
    // list order. Where a data value goes depends only on the filling slots,
    // which only a status sample changes, so data entries are stored one
    // entry at a time in runs of frames, each run ending before a status
    // sample that may change the filling slots.
    const int count = listCount_;
    const int status = statusEntry_;
    const int32_t frames = FramesReady(f);
    const int before = std::max(status, 0);  // entries stored ahead of the status entry
    int32_t doneBefore = 0;                  // frames stored of entries [0, before)
    int32_t doneAfter = 0;                   // frames stored of entries (status, count)
    if (status >= 0) {
        AcqChannel& channel = listCopy_[static_cast<size_t>(status)];
        const int32_t perFrame = entryPerFrame_[static_cast<size_t>(status)];
        for (int32_t frame = 0; frame < frames; ++frame) {
            for (int32_t s = 0; s < perFrame; ++s) {
                const int32_t v = Next(channel);
                if (StatusMayChangeFilling(static_cast<uint32_t>(v))) {
                    StoreFrames(0, before, frame + 1 - doneBefore);
                    doneBefore = frame + 1;
                    StoreFrames(status + 1, count, frame - doneAfter);
                    doneAfter = frame;
                }
                StatusSample(static_cast<uint32_t>(v));
                if (!filling_.empty()) Store(status, v);
            }
        }
    }
    StoreFrames(0, before, frames - doneBefore);
    StoreFrames(status + 1, count, frames - doneAfter);

    if (!recording_ && reopenNeeded_) ReopenPoint();
}

// With decimated data and a full-rate status channel, a cycle's status
// values are not always ratio times its data values, since the decimation
// phase runs across cycles. Only frames whose values have all been written
// are taken; the rest waits for the next batch instead of being read from
// slots not yet written.
int32_t BdfFile::FramesReady(int32_t f) const {
    int32_t frames = -1;
    for (int e = 0; e < listCount_; ++e) {
        const AcqChannel& channel = listCopy_[static_cast<size_t>(e)];
        const int32_t perFrame = entryPerFrame_[static_cast<size_t>(e)];
        if (perFrame <= 0 || channel.items == nullptr || channel.capacity <= 0) continue;
        const int64_t capacity = channel.capacity;
        int64_t pos = channel.savedReadPos;
        if (pos < 0 || pos >= capacity) pos = 0;
        const int64_t written = static_cast<int64_t>(channel.writePos) % capacity;
        const auto available = static_cast<int32_t>((written - pos + capacity) % capacity);
        const int32_t ready = available / perFrame;
        frames = frames < 0 ? ready : std::min(frames, ready);
    }
    return frames < 0 ? f : frames;
}

void BdfFile::Store(int entry, int32_t v) {
    const auto at = static_cast<size_t>(entry);
    const int32_t offset = entryOffset_[at];
    const int32_t samples = entrySamples_[at];
    for (const int k : filling_) {
        RecordSlot& slot = slots_[static_cast<size_t>(k)];
        int32_t& counter = slot.counters[at];
        // Never past the signal's end: the trigger sample that is stored a
        // second time may not fit when the pre-trigger fills the record.
        if (counter >= samples) continue;
        Put24(slot.buffer + static_cast<size_t>(offset + counter) * 3, v);
        ++counter;
    }
}

// True unless the status sample `w` is sure to leave the filling slots and
// their counters as they are: no marker, and no filling record full.
bool BdfFile::StatusMayChangeFilling(uint32_t w) const {
    if (FreeGateMarker(w) != 0 || EventMarker(w) != 0) return true;
    const auto at = static_cast<size_t>(statusEntry_);
    for (const int k : filling_) {
        if (slots_[static_cast<size_t>(k)].counters[at] >= statusSamplesPerRecord_) return true;
    }
    return false;
}

// The next `frames` frames of the data entries [first, end): each entry's
// values are read on from its read position (as Next() reads them) and
// stored in the filling slots.
void BdfFile::StoreFrames(int first, int end, int32_t frames) {
    if (frames <= 0) return;
    for (int e = first; e < end; ++e) {
        const auto at = static_cast<size_t>(e);
        AcqChannel& channel = listCopy_[at];
        int32_t n = frames * entryPerFrame_[at];
        if (channel.items == nullptr || channel.capacity <= 0) {
            // Next() gives -1 and stays where it is.
            for (; n > 0 && !filling_.empty(); --n) Store(e, -1);
            continue;
        }
        while (n > 0) {
            int32_t pos = channel.savedReadPos;
            if (pos >= channel.capacity || pos < 0) pos = 0;
            const int32_t run = std::min(n, channel.capacity - pos);
            StoreRun(e, channel.items + pos, run);
            channel.savedReadPos = pos + run;
            n -= run;
        }
    }
}

// Store() for n consecutive values of one entry.
void BdfFile::StoreRun(int entry, const int32_t* values, int32_t n) {
    const auto at = static_cast<size_t>(entry);
    const int32_t offset = entryOffset_[at];
    const int32_t samples = entrySamples_[at];
    for (const int k : filling_) {
        RecordSlot& slot = slots_[static_cast<size_t>(k)];
        int32_t& counter = slot.counters[at];
        // Values past the signal's end are dropped, as Store() drops them.
        const int32_t stored = std::min(n, samples - counter);
        if (stored <= 0) continue;
        Put24Run(slot.buffer + static_cast<size_t>(offset + counter) * 3, values, stored);
        counter += stored;
    }
}

void BdfFile::RefreshFilling() {
    filling_.clear();
    for (int k = 0; k < SlotCount(); ++k) {
        if (slots_[static_cast<size_t>(k)].state == RecordSlot::kFilling) filling_.push_back(k);
    }
    recording_ = !filling_.empty();
}

int BdfFile::FreeSlotFrom(int first, int excluded) const {
    const int count = SlotCount();
    for (int i = 0; i < count; ++i) {
        const int k = ((first % count) + count + i) % count;
        if (k != excluded && slots_[static_cast<size_t>(k)].state == RecordSlot::kFree) return k;
    }
    return -1;
}

int32_t BdfFile::NextRecordNumber() {
    if (state_ != BdfFileState::Writing || writeDisabled_) return -1;
    return static_cast<int32_t>(nextRecord_++);
}

void BdfFile::StatusSample(uint32_t w) {
    timeBase_.Advance();
    const StatusEdges edges = statusEvents_.Next(w);

    // Completion first: the sample that finds a record full starts the next.
    if (statusEntry_ >= 0) {
        const auto at = static_cast<size_t>(statusEntry_);
        for (;;) {
            int oldest = -1;
            for (const int k : filling_) {
                const RecordSlot& slot = slots_[static_cast<size_t>(k)];
                if (slot.counters[at] < statusSamplesPerRecord_) continue;
                if (oldest < 0 || slotStartedAs_[static_cast<size_t>(k)] <
                                      slotStartedAs_[static_cast<size_t>(oldest)]) {
                    oldest = k;
                }
            }
            if (oldest < 0) break;
            CompleteRecord(slots_[static_cast<size_t>(oldest)], w, edges);
        }
    }

    switch (FreeGateMarker(w)) {
        case kFreeGateOpened:
            stopAfterRecord_ = false;
            StartStretch(w, edges);
            break;
        case kFreeGateOpened | kFreeGateClosed:
            stopAfterRecord_ = true;
            StartStretch(w, edges);
            break;
        case kFreeGateClosed:
            stopAfterRecord_ = true;
            break;
        default:
            break;
    }
    switch (EventMarker(w)) {
        case kEventPause:
            stopAfterRecord_ = true;
            break;
        case kEventResume:
            stopAfterRecord_ = false;
            StartStretch(w, edges);
            break;
        case kEventPauseAndResume:
            stopAfterRecord_ = true;
            StartStretch(w, edges);
            break;
        case kEventTrigger:
            Trigger(w, edges);
            break;
        default:
            break;
    }
}

bool BdfFile::StartStretch(uint32_t w, StatusEdges edges) {
    if (recording_) return false;
    const int k = FreeSlotFrom(lastTaken_ + 1, -1);
    if (k < 0) return false;
    const int64_t n = timeBase_.Count();
    if (!timeBase_.FirstFixed()) {
        timeBase_.FixFirst(n - 1);
        FirstRecordStarted();
    }
    RecordSlot& slot = slots_[static_cast<size_t>(k)];
    slot.state = RecordSlot::kFilling;
    slot.triggered = 0;
    slot.recordNumber = NextRecordNumber();
    std::fill(slot.counters.begin(), slot.counters.end(), 0);
    slotStartedAs_[static_cast<size_t>(k)] = recordsStarted_++;
    lastTaken_ = k;
    if (bdfPlus_) {
        const double onset = timeBase_.Seconds(n - 1);
        WriteNewAnnotation(slot.buffer, onset, w, edges.set, edges.clr);
        lastNewOnset_ = onset;
    }
    // The stretch's NEW record is in the file only when it got a number.
    nextStartsStretch_ = slot.recordNumber < 0;
    RefreshFilling();
    return true;
}

void BdfFile::CompleteRecord(RecordSlot& slot, uint32_t w, StatusEdges edges) {
    const auto index = static_cast<int>(&slot - slots_.data());
    // The frame hears of every record in order, from the writer.
    if (slot.recordNumber >= 0 && state_ == BdfFileState::Writing) {
        QueueRecord(slot);
    } else {
        slot.recordNumber = -1;
        writer_.PushNotWritten();
    }
    slot.state = RecordSlot::kDone;
    std::fill(slot.counters.begin(), slot.counters.end(), 0);
    reopenNeeded_ = true;
    RefreshFilling();

    // Other triggered records still filling go on to their full length.
    if (stopAfterRecord_ || recording_) return;

    const int k = FreeSlotFrom(index + 1, index);
    if (k < 0) return;
    RecordSlot& next = slots_[static_cast<size_t>(k)];
    next.state = RecordSlot::kFilling;
    next.triggered = 0;
    std::fill(next.counters.begin(), next.counters.end(), 0);
    slotStartedAs_[static_cast<size_t>(k)] = recordsStarted_++;
    lastTaken_ = k;
    if (bdfPlus_) {
        const double onset = timeBase_.Seconds(timeBase_.Count() - 1);
        if (nextStartsStretch_ && !writeDisabled_) {
            WriteNewAnnotation(next.buffer, onset, w, edges.set, edges.clr);
            lastNewOnset_ = onset;
            nextStartsStretch_ = false;
        } else {
            WriteCntAnnotation(next.buffer, onset, lastNewOnset_, w);
        }
    }
    next.recordNumber = NextRecordNumber();
    if (next.recordNumber < 0) nextStartsStretch_ = true;
    RefreshFilling();
}

void BdfFile::Trigger(uint32_t w, StatusEdges edges) {
    for (const int k : filling_) {
        RecordSlot& slot = slots_[static_cast<size_t>(k)];
        if (slot.triggered != 0) continue;
        slot.state = RecordSlot::kFree;
        std::fill(slot.counters.begin(), slot.counters.end(), 0);
        // Its number goes to the triggered record.
        if (slot.recordNumber >= 0 && slot.recordNumber == nextRecord_ - 1) --nextRecord_;
        slot.recordNumber = -1;
    }
    RefreshFilling();

    const int k = FreeSlotFrom(lastTaken_ + 1, -1);
    if (k < 0) return;
    const int64_t n = timeBase_.Count();
    RecordSlot& slot = slots_[static_cast<size_t>(k)];
    slot.recordNumber = NextRecordNumber();
    slot.state = RecordSlot::kFilling;
    slot.triggered = 1;
    std::fill(slot.counters.begin(), slot.counters.end(), 0);
    if (!timeBase_.FirstFixed()) {
        timeBase_.FixFirst(n - preTrigger_);
        FirstRecordStarted();
    }
    slotStartedAs_[static_cast<size_t>(k)] = recordsStarted_++;
    lastTaken_ = k;
    CopyPreTrigger(slot);
    if (bdfPlus_) {
        WriteTrgAnnotation(slot.buffer, timeBase_.Seconds(n - preTrigger_), timeBase_.Seconds(n), w,
                           edges.set, edges.clr);
    }
    RefreshFilling();
    stopAfterRecord_ = true;
}

// Samples from before the trigger, read from the ring buffers without moving
// the read positions: the status channel's last P samples up to and including
// the trigger sample, each data channel's samples before the trigger frame.
void BdfFile::CopyPreTrigger(RecordSlot& slot) {
    for (int e = 0; e < listCount_; ++e) {
        const auto at = static_cast<size_t>(e);
        const AcqChannel& channel = listCopy_[at];
        const int32_t pre = std::min(entryPreTrigger_[at], entrySamples_[at]);
        uint8_t* out = slot.buffer + static_cast<size_t>(entryOffset_[at]) * 3;
        for (int32_t i = 0; i < pre; ++i) {
            int32_t v = -1;
            if (channel.items != nullptr && channel.capacity > 0) {
                int32_t pos = (channel.savedReadPos - pre + i) % channel.capacity;
                if (pos < 0) pos += channel.capacity;
                v = channel.items[pos];
            }
            Put24(out + static_cast<size_t>(i) * 3, v);
        }
        slot.counters[at] = pre;
    }
}

// The start time is on disk from the first record on, so a file cut off
// before its close still says when it was made.
void BdfFile::FirstRecordStarted() {
    mainHeader_.SetStartTime(FileTimeToLocalTime(timeBase_.FirstSampleFileTime()));
    if (state_ == BdfFileState::Writing) writer_.PushMainHeader(mainHeader_);
}

}  // namespace ondrix
