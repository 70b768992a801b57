#include "recording/RecordAssembler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "bdf/AnnotationText.h"
#include "bdf/BdfHeaderBuilder.h"
#include "engine/ChannelList.h"
#include "engine/StatusWord.h"
#include "settings/AcqAndTrigSettings.h"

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

int RecordAssembler::SlotCountFor(int recordMs) {
    if (recordMs <= 0) return kMinSlots;
    // Every record completed in one batch needs a slot, plus the one still
    // filling and one more, so that the slot a view was just told about is
    // not the next to be refilled.
    const int perBatch = (kMaxBatchMs + recordMs - 1) / recordMs;
    return std::max(kMinSlots, perBatch + 3);
}

void RecordAssembler::FreeLayout() {
    listCopy_.clear();
    table_.channels.clear();
    entryOffset_.clear();
    entrySamples_.clear();
    entryPerFrame_.clear();
    entryPreTrigger_.clear();
    slots_.clear();
    filling_.clear();
    slotStartedAs_.clear();
    recordBuffer_.reset();
    statusEntry_ = -1;
    setUp_ = false;
}

BdfLayout RecordAssembler::LayOut(const ChannelList& channels, const AcqAndTrigSettings& settings,
                                  bool bdfPlus, bool extraAnnotations) {
    recording_ = false;
    stopAfterRecord_ = false;
    doneSlotsPending_ = false;
    nextStartsStretch_ = false;
    lastNewOnset_ = 0.0;
    FreeLayout();
    listCount_ = channels.Count();
    listCopy_.assign(channels.Data(), channels.Data() + listCount_);

    // Never a record without samples, whatever the caller was given.
    const AcqFieldRange lengths = AcqFieldLimits(AcqField::RecordLength, 0);
    recordMs_ = std::clamp(settings.FrameLen, lengths.min, lengths.max);
    preTriggerMs_ = settings.PreTrig;
    recordSeconds_ = recordMs_ / 1000.0;
    table_.bdfPlus = bdfPlus;
    table_.annotationCount = !table_.bdfPlus    ? 0
                             : extraAnnotations ? kExtendedAnnotationSamples
                                                : BdfHeader::kAnnotationSamples;
    int32_t offset = table_.annotationCount;

    table_.labels.Clear();
    table_.channelMap.fill(0);
    table_.electrodePositions = 0;
    table_.exgFlag = 0;
    table_.dataRate = 0;
    table_.statusRate = 0;
    table_.dataSamplesPerRecord = 0;
    table_.statusSamplesPerRecord = 0;
    preTrigger_ = 0;

    BdfLayout layout;
    layout.recordMs = recordMs_;
    layout.bdfPlus = table_.bdfPlus;
    layout.extraAnnotations = table_.bdfPlus && extraAnnotations;
    const int preMs = std::clamp(preTriggerMs_, 0, std::max(recordMs_, 0));
    entryOffset_.assign(static_cast<size_t>(listCount_), 0);
    entrySamples_.assign(static_cast<size_t>(listCount_), 0);
    entryPerFrame_.assign(static_cast<size_t>(listCount_), 1);
    entryPreTrigger_.assign(static_cast<size_t>(listCount_), 0);

    for (int i = 0; i < listCount_; ++i) {
        const AcqChannel& channel = channels[i];
        const auto samples =
            static_cast<int32_t>(BdfHeaderBuilder::SamplesPerRecord(channel.rate, recordMs_));
        const auto pre =
            static_cast<int32_t>(BdfHeaderBuilder::SamplesPerRecord(channel.rate, preMs));
        const auto at = static_cast<size_t>(i);
        entrySamples_[at] = samples;
        entryPreTrigger_[at] = pre;
        if (channel.id < 0) {
            statusEntry_ = i;
            table_.statusRate = channel.rate;
            table_.statusSamplesPerRecord = samples;
            preTrigger_ = pre;
            layout.statusRate = channel.rate;
            // A list of the status channel alone counts its own samples.
            entryPerFrame_[at] = listCount_ == 1 ? 1 : std::max(channel.ratio, 0);
            continue;
        }
        RecordChannel record;
        record.channelIndex = channel.id;
        record.samplesPerRecord = samples;
        record.preTriggerSamples = pre;
        record.offset = offset;
        table_.channels.push_back(record);
        const std::string label = channel.LabelText();
        table_.labels.SetLabel(channel.id, label);
        if (channel.id < kChannelPositions)
            table_.channelMap[static_cast<size_t>(channel.id)] = 255;
        if (channel.id < 256) {
            table_.electrodePositions = std::max(table_.electrodePositions, channel.id + 1);
        } else {
            table_.exgFlag = 8;
        }
        table_.dataRate = channel.rate;
        table_.dataSamplesPerRecord = samples;
        layout.channels.push_back({channel.id, label, channel.rate});
        entryOffset_[at] = offset;
        offset += samples;
    }
    table_.statusOffset = offset;
    table_.totalSamples = offset + table_.statusSamplesPerRecord;
    if (statusEntry_ >= 0) entryOffset_[static_cast<size_t>(statusEntry_)] = table_.statusOffset;

    const size_t recordBytes = static_cast<size_t>(table_.totalSamples) * 3;
    const int slotCount = SlotCountFor(recordMs_);
    recordBuffer_ = std::make_unique<uint8_t[]>(recordBytes * static_cast<size_t>(slotCount));
    slots_.assign(static_cast<size_t>(slotCount), RecordSlot{});
    slotStartedAs_.assign(static_cast<size_t>(slotCount), 0);
    for (int k = 0; k < slotCount; ++k) {
        RecordSlot& slot = slots_[static_cast<size_t>(k)];
        slot.annotated = table_.bdfPlus ? 1 : 0;
        slot.buffer = recordBuffer_.get() + recordBytes * static_cast<size_t>(k);
        slot.counters.assign(static_cast<size_t>(listCount_), 0);
    }
    lastTaken_ = -1;

    // The count starts again: annotations still waiting keep their place
    // before the new run's first sample.
    for (PendingAnnotation& annotation : pending_) annotation.index -= timeBase_.Count();
    if (!table_.bdfPlus) DropAnnotations();
    timeBase_.Reset(static_cast<uint32_t>(std::max(table_.statusRate, 0)));
    runBase_ = 0;
    runSamples_ = 0;
    return layout;
}

void RecordAssembler::Arm() {
    setUp_ = true;
    restartReading_ = true;
}

void RecordAssembler::Disarm() {
    FreeLayout();
    listCount_ = 0;
    table_.totalSamples = 0;
}

void RecordAssembler::ShowReview(const BdfSignalTable& table, int recordMs, double recordSeconds) {
    recordsStarted_ = 0;
    setUp_ = false;
    listCount_ = 0;
    recordMs_ = recordMs;
    recordSeconds_ = recordSeconds;
    preTrigger_ = 0;
    table_ = table;
}

void RecordAssembler::StartFile() {
    nextRecord_ = 0;
    recordsStarted_ = 0;
    DropAnnotations();
    timeBase_.Reset(static_cast<uint32_t>(std::max(table_.statusRate, 0)));
    runBase_ = 0;
    runSamples_ = 0;
}

void RecordAssembler::Clear() {
    FreeLayout();
    recording_ = false;
    table_.bdfPlus = false;
    nextRecord_ = 0;
    table_.dataSamplesPerRecord = 0;
    table_.statusSamplesPerRecord = 0;
    table_.annotationCount = 0;
    table_.totalSamples = 0;
    listCount_ = 0;
    DropAnnotations();
}

void RecordAssembler::SetStartTime(int64_t fileTime) {
    timeBase_.SetStartTime(fileTime);
    runBase_ = timeBase_.Count();
    runSamples_ = 0;
    // Go attached fresh buffers: the next batch starts at their first slot.
    restartReading_ = true;
    AbandonFilling();
}

// A record left filling by an acquisition that ended without completing it
// (a failed cycle) cannot go on with the samples of a new run.
void RecordAssembler::AbandonFilling() {
    for (;;) {
        RecordSlot* last = nullptr;
        for (const int k : filling_) {
            RecordSlot& slot = slots_[static_cast<size_t>(k)];
            if (last == nullptr || slot.recordNumber > last->recordNumber) last = &slot;
        }
        if (last == nullptr) break;
        if (last->recordNumber >= 0 && last->recordNumber == nextRecord_ - 1) --nextRecord_;
        last->state = RecordSlot::kFree;
        last->recordNumber = -1;
        std::fill(last->counters.begin(), last->counters.end(), 0);
        RefreshFilling();
    }
}

// Slots of records completed before this batch are free again.
void RecordAssembler::FreeDoneSlots() {
    doneSlotsPending_ = false;
    for (RecordSlot& slot : slots_) {
        if (slot.state == RecordSlot::kDone) slot.state = RecordSlot::kFree;
    }
}

// Under the locks: the record is copied out of its slot and queued; it
// counts once the writer has it on disk. A queue full of records the disk
// has not taken yet ends the file, which keeps the records queued before.
void RecordAssembler::QueueRecord(RecordSlot& slot) {
    if (!output_.Queue(CopyOut(slot))) slot.recordNumber = -1;
}

SharedRecord RecordAssembler::CopyOut(const RecordSlot& slot) const {
    auto record = std::make_shared<CompletedRecord>();
    const auto bytes = static_cast<size_t>(table_.totalSamples) * 3;
    record->bytes.assign(slot.buffer, slot.buffer + bytes);
    record->annotated = slot.annotated;
    record->triggered = slot.triggered;
    return record;
}

void RecordAssembler::HandleBatch(int32_t f, const ChannelList& channels) {
    if (!setUp_ || channels.Count() != listCount_) return;
    if (doneSlotsPending_) FreeDoneSlots();

    // Each batch reads on from where the previous one stopped, so a batch
    // handled late still gets its own samples.
    channels.CopyKeepingReadPositions(listCopy_, restartReading_);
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
                const int32_t v = channel.NextSaved();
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
    runSamples_ = status >= 0 ? (timeBase_.Count() - runBase_) / StatusPerFrame()
                              : runSamples_.load() + std::max(frames, 0);

    if (!recording_ && doneSlotsPending_) FreeDoneSlots();
}

// With decimated data and a full-rate status channel, a cycle's status
// values are not always ratio times its data values, since the decimation
// phase runs across cycles. Only frames whose values have all been written
// are taken; the rest waits for the next batch instead of being read from
// slots not yet written.
int32_t RecordAssembler::FramesReady(int32_t f) const {
    int32_t frames = -1;
    for (int e = 0; e < listCount_; ++e) {
        const AcqChannel& channel = listCopy_[static_cast<size_t>(e)];
        const int32_t perFrame = entryPerFrame_[static_cast<size_t>(e)];
        if (perFrame <= 0 || channel.items == nullptr || channel.capacity <= 0) continue;
        const auto ready = static_cast<int32_t>(channel.SavedAvailable() / perFrame);
        frames = frames < 0 ? ready : std::min(frames, ready);
    }
    return frames < 0 ? f : frames;
}

void RecordAssembler::Store(int entry, int32_t v) {
    StoreRun(entry, &v, 1);
}

// True unless the status sample `w` is sure to leave the filling slots and
// their counters as they are: no marker, and no filling record full.
bool RecordAssembler::StatusMayChangeFilling(uint32_t w) const {
    if (FreeGateMarker(w) != 0 || EventMarker(w) != 0) return true;
    const auto at = static_cast<size_t>(statusEntry_);
    for (const int k : filling_) {
        if (slots_[static_cast<size_t>(k)].counters[at] >= table_.statusSamplesPerRecord)
            return true;
    }
    return false;
}

// The next `frames` frames of the data entries [first, end): each entry's
// values are read on from its read position (as NextSaved() reads them) and
// stored in the filling slots.
void RecordAssembler::StoreFrames(int first, int end, int32_t frames) {
    if (frames <= 0) return;
    for (int e = first; e < end; ++e) {
        const auto at = static_cast<size_t>(e);
        AcqChannel& channel = listCopy_[at];
        int32_t n = frames * entryPerFrame_[at];
        if (channel.items == nullptr || channel.capacity <= 0) {
            // NextSaved() gives -1 and stays where it is.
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

// n consecutive values of one entry into every filling slot.
void RecordAssembler::StoreRun(int entry, const int32_t* values, int32_t n) {
    const auto at = static_cast<size_t>(entry);
    const int32_t offset = entryOffset_[at];
    const int32_t samples = entrySamples_[at];
    for (const int k : filling_) {
        RecordSlot& slot = slots_[static_cast<size_t>(k)];
        int32_t& counter = slot.counters[at];
        // Never past the signal's end: the trigger sample that is stored a
        // second time may not fit when the pre-trigger fills the record.
        const int32_t stored = std::min(n, samples - counter);
        if (stored <= 0) continue;
        Put24Run(slot.buffer + static_cast<size_t>(offset + counter) * 3, values, stored);
        counter += stored;
    }
}

void RecordAssembler::RefreshFilling() {
    filling_.clear();
    for (int k = 0; k < SlotCount(); ++k) {
        if (slots_[static_cast<size_t>(k)].state == RecordSlot::kFilling) filling_.push_back(k);
    }
    recording_ = !filling_.empty();
}

int RecordAssembler::FreeSlotFrom(int first, int excluded) const {
    const int count = SlotCount();
    for (int i = 0; i < count; ++i) {
        const int k = ((first % count) + count + i) % count;
        if (k != excluded && slots_[static_cast<size_t>(k)].state == RecordSlot::kFree) return k;
    }
    return -1;
}

int32_t RecordAssembler::NextRecordNumber() {
    if (!output_.Writing() || writeDisabled_) return -1;
    return static_cast<int32_t>(nextRecord_++);
}

void RecordAssembler::StatusSample(uint32_t w) {
    timeBase_.Advance();
    const StatusEdges edges = statusEvents_.Next(w);

    // Completion first: the sample that finds a record full starts the next.
    if (statusEntry_ >= 0) {
        const auto at = static_cast<size_t>(statusEntry_);
        for (;;) {
            int oldest = -1;
            for (const int k : filling_) {
                const RecordSlot& slot = slots_[static_cast<size_t>(k)];
                if (slot.counters[at] < table_.statusSamplesPerRecord) continue;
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

bool RecordAssembler::StartStretch(uint32_t w, StatusEdges edges) {
    if (recording_) return false;
    const int k = FreeSlotFrom(lastTaken_ + 1, -1);
    if (k < 0) return false;
    const int64_t n = timeBase_.Count();
    if (!timeBase_.FirstFixed()) {
        timeBase_.FixFirst(n - 1);
        output_.FirstRecordStarted(timeBase_.FirstSampleFileTime());
    }
    RecordSlot& slot = slots_[static_cast<size_t>(k)];
    slot.state = RecordSlot::kFilling;
    slot.triggered = 0;
    slot.recordNumber = NextRecordNumber();
    std::fill(slot.counters.begin(), slot.counters.end(), 0);
    slotStartedAs_[static_cast<size_t>(k)] = recordsStarted_++;
    lastTaken_ = k;
    if (table_.bdfPlus) {
        const double onset = timeBase_.Seconds(n - 1);
        ClearExtraAnnotationArea(slot.buffer);
        WriteNewAnnotation(slot.buffer, onset, w, edges.set, edges.clr);
        lastNewOnset_ = onset;
    }
    // The stretch's NEW record is in the file only when it got a number.
    nextStartsStretch_ = slot.recordNumber < 0;
    RefreshFilling();
    return true;
}

void RecordAssembler::CompleteRecord(RecordSlot& slot, uint32_t w, StatusEdges edges) {
    const auto index = static_cast<int>(&slot - slots_.data());
    // The frame hears of every record in order, from the writer.
    if (slot.recordNumber >= 0 && output_.Writing()) {
        // The sample that found the record full is not in it.
        PlaceAnnotations(slot, timeBase_.Count() - 2);
        QueueRecord(slot);
    } else {
        slot.recordNumber = -1;
        output_.QueueNotWritten(CopyOut(slot));
    }
    slot.state = RecordSlot::kDone;
    std::fill(slot.counters.begin(), slot.counters.end(), 0);
    doneSlotsPending_ = true;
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
    if (table_.bdfPlus) {
        const double onset = timeBase_.Seconds(timeBase_.Count() - 1);
        ClearExtraAnnotationArea(next.buffer);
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

void RecordAssembler::Trigger(uint32_t w, StatusEdges edges) {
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
        output_.FirstRecordStarted(timeBase_.FirstSampleFileTime());
    }
    slotStartedAs_[static_cast<size_t>(k)] = recordsStarted_++;
    lastTaken_ = k;
    CopyPreTrigger(slot);
    if (table_.bdfPlus) {
        ClearExtraAnnotationArea(slot.buffer);
        WriteTrgAnnotation(slot.buffer, timeBase_.Seconds(n - preTrigger_), timeBase_.Seconds(n), w,
                           edges.set, edges.clr);
    }
    RefreshFilling();
    stopAfterRecord_ = true;
}

int32_t RecordAssembler::StatusPerFrame() const {
    if (statusEntry_ < 0) return 1;
    return std::max(entryPerFrame_[static_cast<size_t>(statusEntry_)], 1);
}

// The area's first kAnnotationBytes are cleared by the record's own writer.
void RecordAssembler::ClearExtraAnnotationArea(uint8_t* buffer) const {
    const size_t bytes = static_cast<size_t>(std::max(table_.annotationCount, 0)) * 3;
    if (bytes > kAnnotationBytes)
        std::memset(buffer + kAnnotationBytes, 0, bytes - kAnnotationBytes);
}

void RecordAssembler::DropAnnotations() {
    for (const PendingAnnotation& annotation : pending_) CountDropped(annotation.source);
    pending_.clear();
    pendingCount_ = 0;
}

void RecordAssembler::AddAnnotation(int64_t runSample, const std::string& text,
                                    AnnotationSource source) {
    if (!table_.bdfPlus && setUp_) return CountDropped(source);
    // Room for the text beside the longest own lists (a Trg record's two,
    // under 80 bytes) and a list's onset, separators and end (under 24).
    constexpr size_t kOwnLists = 80;
    constexpr size_t kListFrame = 24;
    size_t limit = kMaxAnnotationText;
    const size_t size = static_cast<size_t>(std::max(table_.annotationCount, 0)) * 3;
    if (size > 0) limit = std::min(limit, size - std::min(size, kOwnLists + kListFrame));
    // Far beyond any run, and never an overflow further on.
    constexpr int64_t kFarthest = int64_t{1} << 40;
    const int64_t sample = std::clamp(runSample, -kFarthest, kFarthest);
    pending_.push_back(
        {runBase_ + sample * StatusPerFrame(), SafeAnnotationText(text, limit), source});
    pendingCount_ = static_cast<int64_t>(pending_.size());
}

// Into the annotation area of the written record `slot`, whose last status
// sample is `last`: every waiting annotation of that sample or before, in the
// order added, after the record's own lists, as long as they fit.
void RecordAssembler::PlaceAnnotations(RecordSlot& slot, int64_t last) {
    if (pending_.empty() || !table_.bdfPlus) return;
    const size_t size = std::min(static_cast<size_t>(std::max(table_.annotationCount, 0)),
                                 static_cast<size_t>(table_.totalSamples)) *
                        3;
    uint8_t* area = slot.buffer;
    size_t used = UsedAnnotationBytes(area, size);
    bool placed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->index > last) {
            ++it;
            continue;
        }
        const std::string onset = OnsetOfTicks(timeBase_.TicksFromFirst(it->index));
        std::string list = AnnotationList(onset, it->text);
        // The rest waits for the next record; a text too long for any record
        // of this layout is cut to what this one has room for.
        if (used + list.size() > size) {
            const size_t frame = AnnotationList(onset, "").size();
            if (placed || used + frame >= size) break;
            list = AnnotationList(onset, SafeAnnotationText(it->text, size - used - frame));
        }
        std::memcpy(area + used, list.data(), list.size());
        used += list.size();
        placed = true;
        it = pending_.erase(it);
    }
    pendingCount_ = static_cast<int64_t>(pending_.size());
}

// Samples from before the trigger, read from the ring buffers without moving
// the read positions: the status channel's last P samples up to and including
// the trigger sample, each data channel's samples before the trigger frame.
void RecordAssembler::CopyPreTrigger(RecordSlot& slot) {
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

}  // namespace ondrix
