#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bdf/BdfLayout.h"
#include "bdf/BdfSignalTable.h"
#include "bdf/RecordChannel.h"
#include "bdf/RecordSlot.h"
#include "engine/AcqChannel.h"
#include "engine/StatusEvents.h"
#include "recording/AnnotationSource.h"
#include "recording/CompletedRecord.h"
#include "recording/RecordingTimeBase.h"
#include "settings/ChannelStateMap.h"
#include "settings/LabelTable.h"

namespace ondrix {

class ChannelList;
struct AcqAndTrigSettings;

// Assembles BDF records from the acquisition's channel buffers: the record
// layout for a channel list, the record slots, and the gate, pause and
// trigger logic that fills and completes them. It runs on the recording
// thread under the engine's data lock and its owner's lock, and touches no
// disk: each completed record goes to the owner's Output.
class RecordAssembler {
  public:
    // Slots never fall below this; short records get more (SlotCountFor).
    static constexpr int kMinSlots = 4;
    // Longest batch the slots are sized for: a 1000-ms acquisition period
    // and one late tick.
    static constexpr int kMaxBatchMs = 2000;

    // Where the records go; told under the same locks.
    class Output {
      public:
        virtual ~Output() = default;
        // A file is open for writing: records get numbers.
        virtual bool Writing() const = 0;
        // A completed record for the file; false when the file ended
        // instead (the record is not in it).
        virtual bool Queue(SharedRecord record) = 0;
        // A completed record that is not in the file, in its place among
        // the others: the views show it all the same.
        virtual void QueueNotWritten(SharedRecord record) = 0;
        // The first record started; its first sample was taken at `fileTime`.
        virtual void FirstRecordStarted(int64_t fileTime) = 0;
    };

    explicit RecordAssembler(Output& output) : output_(output) {}

    // Lays out records for the channel list and settings and allocates the
    // slots (may throw std::bad_alloc); Arm() then lets batches in.
    // With `extraAnnotations` a BDF+ record has the larger annotation signal.
    BdfLayout LayOut(const ChannelList& channels, const AcqAndTrigSettings& settings, bool bdfPlus,
                     bool extraAnnotations = false);
    void Arm();
    // Not set up, no layout: batches are ignored.
    void Disarm();
    // Shows the tables of a file open for review; takes no batch.
    void ShowReview(const BdfSignalTable& table, int recordMs, double recordSeconds);
    // A new file: numbering starts again.
    void StartFile();
    // The file closed: no layout, nothing recording.
    void Clear();

    // Go attached fresh buffers starting at `fileTime`.
    void SetStartTime(int64_t fileTime);

    // One batch: f samples per data channel delivered in `channels`.
    void HandleBatch(int32_t f, const ChannelList& channels);

    // Text to go into the file at data-rate sample `runSample` of the run
    // that began at the last SetStartTime. It goes into the written record
    // that holds the sample or, when that record is written already or the
    // sample is in none, into the next written record, with the sample's
    // own onset; what a record's area has no room for waits for the next.
    // Kept until placed or the file ends (StartFile, Clear) or the layout
    // has no annotation area; those dropped so are counted by source.
    void AddAnnotation(int64_t runSample, const std::string& text,
                       AnnotationSource source = AnnotationSource::Command);
    // Annotations of `source` dropped unwritten since construction. Any thread.
    int64_t DroppedAnnotations(AnnotationSource source) const {
        return dropped_[static_cast<int>(source)].load();
    }
    // Annotations added and not yet in a record. Any thread.
    int64_t PendingAnnotations() const { return pendingCount_.load(); }
    // Data-rate samples walked in the run that began at the last
    // SetStartTime. Any thread.
    int64_t RunSamples() const { return runSamples_.load(); }

    void SetWriteDisabled(bool disabled) { writeDisabled_.store(disabled); }
    bool WriteDisabled() const { return writeDisabled_.load(); }
    bool Recording() const { return recording_.load(); }
    bool IsSetUp() const { return setUp_; }

    int RecordMs() const { return recordMs_; }
    int PreTriggerMs() const { return preTriggerMs_; }
    double RecordSeconds() const { return recordSeconds_; }
    int ListCount() const { return listCount_; }
    int PreTrigger() const { return preTrigger_; }
    const BdfSignalTable& Table() const { return table_; }
    int64_t RecordsStarted() const { return recordsStarted_; }
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    const RecordSlot& Slot(int k) const { return slots_[static_cast<size_t>(k)]; }

    // Slots for a record length: enough that a stretch of records of at
    // least 100 ms never ends for lack of a free slot within one batch.
    static int SlotCountFor(int recordMs);

  private:
    void FreeLayout();
    void FreeDoneSlots();
    void AbandonFilling();
    void StatusSample(uint32_t w);
    bool StartStretch(uint32_t w, StatusEdges edges);
    void CompleteRecord(RecordSlot& slot, uint32_t w, StatusEdges edges);
    void Trigger(uint32_t w, StatusEdges edges);
    int FreeSlotFrom(int first, int excluded) const;
    int32_t NextRecordNumber();
    void CopyPreTrigger(RecordSlot& slot);
    void QueueRecord(RecordSlot& slot);
    SharedRecord CopyOut(const RecordSlot& slot) const;
    void RefreshFilling();
    int32_t FramesReady(int32_t f) const;
    void Store(int entry, int32_t v);
    bool StatusMayChangeFilling(uint32_t w) const;
    void StoreFrames(int first, int end, int32_t frames);
    void StoreRun(int entry, const int32_t* values, int32_t n);
    int32_t StatusPerFrame() const;
    void ClearExtraAnnotationArea(uint8_t* buffer) const;
    void PlaceAnnotations(RecordSlot& slot, int64_t last);
    void DropAnnotations();

    Output& output_;

    // Record layout and recorded-channel tables.
    bool setUp_ = false;
    int recordMs_ = 0;
    double recordSeconds_ = 0.0;
    int listCount_ = 0;
    int preTrigger_ = 0;
    int preTriggerMs_ = 0;
    BdfSignalTable table_;

    // Private copy of the channel list, refreshed at every batch; each
    // copy's savedReadPos is where the next batch starts reading.
    std::vector<AcqChannel> listCopy_;
    bool restartReading_ = true;
    // Per list entry: its signal's offset and samples in a record, samples
    // per frame, and pre-trigger samples.
    std::vector<int32_t> entryOffset_;
    std::vector<int32_t> entrySamples_;
    std::vector<int32_t> entryPerFrame_;
    std::vector<int32_t> entryPreTrigger_;
    int statusEntry_ = -1;

    // Record buffers: slot k at k * total * 3 bytes of one block.
    std::unique_ptr<uint8_t[]> recordBuffer_;
    std::vector<RecordSlot> slots_;
    int lastTaken_ = -1;                  // slots are taken round-robin after this one
    std::vector<int> filling_;            // filling slots in slot order
    std::vector<int64_t> slotStartedAs_;  // order in which the filling slots started

    // Recording state.
    std::atomic<bool> recording_{false};
    std::atomic<bool> writeDisabled_{false};
    bool stopAfterRecord_ = false;
    bool doneSlotsPending_ = false;
    bool nextStartsStretch_ = false;
    RecordingTimeBase timeBase_;
    StatusEvents statusEvents_;
    int64_t recordsStarted_ = 0;
    int64_t nextRecord_ = 0;  // number the next written record gets
    double lastNewOnset_ = 0.0;

    // Annotations from outside not yet in a record, in the order added, by
    // status sample index in timeBase_'s count.
    struct PendingAnnotation {
        int64_t index = 0;
        std::string text;
        AnnotationSource source = AnnotationSource::Command;
    };
    void CountDropped(AnnotationSource source) { ++dropped_[static_cast<int>(source)]; }
    std::array<std::atomic<int64_t>, kAnnotationSources> dropped_{};
    std::deque<PendingAnnotation> pending_;
    std::atomic<int64_t> pendingCount_{0};
    int64_t runBase_ = 0;  // timeBase_'s count when the run began
    std::atomic<int64_t> runSamples_{0};
};

}  // namespace ondrix
