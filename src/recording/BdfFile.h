#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AcqChannel.h"
#include "engine/RecordingHooks.h"
#include "engine/RecordingMessage.h"
#include "engine/StatusEvents.h"
#include "platform/CriticalSection.h"
#include "platform/MessageThread.h"
#include "recording/BdfHeader.h"
#include "recording/BdfMainHeader.h"
#include "recording/FrameMessage.h"
#include "recording/RecordChannel.h"
#include "recording/RecordSlot.h"
#include "recording/RecordWriteQueue.h"
#include "recording/RecordingTimeBase.h"
#include "recording/ReviewFile.h"
#include "settings/ChannelStateMap.h"
#include "settings/LabelTable.h"

namespace ondrix {

class ChannelList;
class ProgramSettings;
class RecordFileIo;
class UserPrompt;
struct AcqAndTrigSettings;

enum class BdfFileState { None, Writing, Reading };

// The recording-file object held by the main frame: the open BDF file, the
// layout of its records, the record slots filled by the recording thread and
// the tables of recorded channels that the record views read. Recording
// (set-up, batches, records) and the file lifecycle work on these fields; a
// file opened for review is a ReviewFile, whose tables are shown here.
//
// Locks: a batch runs under the engine's data lock (taken by the recording
// thread) and then this object's lock; the record read takes this lock only.
// Completed records go to the write queue, whose thread writes them with
// none of these locks held and takes this lock only to count them.
class BdfFile : public RecordingHooks, public RecordingMailbox, private RecordWriteQueue::Listener {
  public:
    // Slots never fall below this; short records get more (SlotCountFor).
    static constexpr int kMinSlots = 4;
    // Longest batch the slots are sized for: a 1000-ms acquisition period
    // and one late tick.
    static constexpr int kMaxBatchMs = 2000;

    // The settings give BdfPLUS at set-up and take RecordingFileState.
    explicit BdfFile(ProgramSettings& settings);
    ~BdfFile() override;
    BdfFile(const BdfFile&) = delete;
    BdfFile& operator=(const BdfFile&) = delete;

    // Collaborators, set before the thread starts.
    void SetPrompt(UserPrompt* prompt) { prompt_ = prompt; }
    // Where each record's msg::RecordDone goes (the main frame).
    void SetFrameMailbox(FrameMailbox* mailbox) { frameMailbox_ = mailbox; }
    // The lock under which the cycle fills the channel buffers.
    void SetDataLock(CriticalSection* dataLock) { dataLock_ = dataLock; }
    // The writer's disk operations (the system's unless set); set before
    // CreateFile.
    void SetFileIo(RecordFileIo& io);

    // The recording thread: handles each msg::NewBatch under the data lock
    // and ends at EndThread(). Post batches to ThreadMailbox():
    // a batch posted and not yet handled counts as a record in progress.
    void StartThread();
    RecordingMailbox& ThreadMailbox() { return *this; }
    bool Post(msg::NewBatch batch) override;
    void EndThread();

    // Set-up for the channel list and settings; rebuilds the header and, with
    // a file open for writing, writes it at offset 0. Returns the channel map.
    // When the record slots cannot be allocated the file is left not set up
    // (IsSetUp() false) and takes no batch.
    const ChannelStateMap& SetUpRecording(const ChannelList& channels,
                                          const AcqAndTrigSettings& settings, int modeBits);

    // One batch: f samples per data channel delivered in `channels`. The
    // caller holds the data lock.
    void HandleBatch(int32_t f, const ChannelList& channels);

    // Reads record k of the open file into `slot` (whose buffer holds
    // TotalSamples() * 3 bytes).
    bool ReadRecord(int64_t k, RecordSlot& slot);

    // Holds `review` as the open file (state Reading) and shows its layout
    // and channel tables. Only with no file open.
    void OpenForReview(std::unique_ptr<ReviewFile> review);

    // File lifecycle. CreateFile makes the file at `path` (replacing one),
    // with `image` as its main header; "Error opening file" on failure.
    bool CreateFile(const std::string& path, const BdfMainHeader& image);
    // Waits until every queued record is written, then writes the record
    // count and the main header of a file open for writing, closes it and
    // drops the layout. Nothing else happens with no file.
    void Close();

    // Records completed and not yet on disk (nor given up). Any thread.
    int64_t QueuedRecords() const { return writer_.QueuedRecords(); }
    // Waits until every completed record is on disk (or given up), calling
    // `progress` every `period` with the records still queued. Call it
    // without this file's lock and the engine's data lock.
    void WaitUntilWritten(std::chrono::milliseconds period = std::chrono::milliseconds(0),
                          const std::function<void(int64_t)>& progress = {}) {
        writer_.WaitUntilWritten(period, progress);
    }

    // RecordingHooks.
    void SetStartTime(int64_t fileTime) override;
    bool IsOpen() const override;
    bool IsOpenForWriting() const override;
    bool IsSetUp() const override;
    bool HoldsRecords() const override;
    void SetUpAgain(const ChannelList& channels) override;
    int FilePinCount() const override;
    int FileExtraCount() const override;
    bool SetUp(const ChannelList& channels, const AcqAndTrigSettings& settings,
               int modeBits) override;
    int FileModeBits() const override { return modeBits_; }
    bool RecordInProgress() const override { return recording_.load() || pendingBatches_ > 0; }
    void SetWriteDisabled(bool disabled) override { writeDisabled_.store(disabled); }

    // Read access for views, panels and tools. Take Lock() for values that a
    // running batch may change.
    CriticalSection& Lock() { return lock_; }
    BdfFileState State() const { return state_; }
    const std::string& Path() const { return path_; }
    const std::string& Title() const { return title_; }
    const BdfHeader* Header() const {
        return review_ != nullptr ? &review_->Header() : header_.get();
    }
    const BdfMainHeader& MainHeader() const { return mainHeader_; }
    int64_t DataStart() const { return dataStart_; }
    int RecordMs() const { return recordMs_; }
    double RecordSeconds() const { return recordSeconds_; }
    bool BdfPlus() const { return bdfPlus_; }
    int ListCount() const { return listCount_; }
    int AnnotationCount() const { return annotationCount_; }
    int DataSamplesPerRecord() const { return dataSamplesPerRecord_; }
    int StatusSamplesPerRecord() const { return statusSamplesPerRecord_; }
    int TotalSamples() const { return totalSamples_; }
    int StatusOffset() const { return statusOffset_; }
    int PreTrigger() const { return preTrigger_; }
    int DataRate() const { return dataRate_; }
    int StatusRate() const { return statusRate_; }
    const std::vector<RecordChannel>& Channels() const { return recordChannels_; }
    const LabelTable& Labels() const { return labels_; }
    const ChannelStateMap& ChannelMap() const { return channelMap_; }
    int ElectrodePositions() const { return electrodePositions_; }
    int ExgFlag() const { return exgFlag_; }
    int64_t RecordCount() const { return recordCount_; }
    int64_t RecordsStarted() const { return recordsStarted_; }
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    const RecordSlot& Slot(int k) const { return slots_[static_cast<size_t>(k)]; }
    bool WriteDisabled() const { return writeDisabled_.load(); }
    // Reader additions: the file's size, the records it holds and the
    // review slot (buffer of TotalSamples() * 3 bytes).
    int64_t FileSize() const { return review_ != nullptr ? review_->FileSize() : 0; }
    int64_t RecordsFound() const { return review_ != nullptr ? review_->RecordsFound() : 0; }
    RecordSlot& ReviewSlot() { return review_ != nullptr ? review_->Slot() : noReviewSlot_; }

    // Slots for a record length: enough that a stretch of records of at
    // least 100 ms never ends for lack of a free slot within one batch.
    static int SlotCountFor(int recordMs);

  private:
    ProgramSettings& Settings() const { return settings_; }
    void OnBatch(const msg::NewBatch& batch);
    void FreeLayout();
    // The allocating part of SetUpRecording, under the lock; may throw
    // std::bad_alloc.
    void LayOut(const ChannelList& channels, const AcqAndTrigSettings& settings, int modeBits);
    void SetFileState(BdfFileState state, uint32_t recordingFileState);
    void ShowTable(const BdfSignalTable& table);
    void ReopenPoint();
    void AbandonFilling();
    void StatusSample(uint32_t w);
    bool StartStretch(uint32_t w, StatusEdges edges);
    void CompleteRecord(RecordSlot& slot, uint32_t w, StatusEdges edges);
    void FirstRecordStarted();
    void Trigger(uint32_t w, StatusEdges edges);
    int FreeSlotFrom(int first, int excluded) const;
    int32_t NextRecordNumber();
    void CopyPreTrigger(RecordSlot& slot);
    void QueueRecord(RecordSlot& slot);
    void DropFile();
    int64_t WriteQueueBytes() const;

    // RecordWriteQueue::Listener, on the writer thread.
    void RecordWritten(const SharedRecord& record, int64_t position) override;
    void RecordNotWritten() override;
    void FileFailed(const char* text) override;
    void RefreshFilling();
    bool AnyFilling() const { return !filling_.empty(); }
    int32_t FramesReady(int32_t f) const;
    void Store(int entry, int32_t v);
    bool StatusMayChangeFilling(uint32_t w) const;
    void StoreFrames(int first, int end, int32_t frames);
    void StoreRun(int entry, const int32_t* values, int32_t n);
    int32_t Next(AcqChannel& channel);

    // Thread, lock and collaborators.
    MessageThread<msg::NewBatch> thread_;
    std::atomic<int> pendingBatches_{0};
    CriticalSection lock_;
    CriticalSection* dataLock_ = nullptr;
    ProgramSettings& settings_;
    UserPrompt* prompt_ = nullptr;
    FrameMailbox* frameMailbox_ = nullptr;

    // The file: fd_ reads back records of the file being written (whose own
    // descriptor is the writer's); a file open for review is review_.
    int fd_ = -1;
    std::unique_ptr<ReviewFile> review_;
    RecordSlot noReviewSlot_;
    BdfFileState state_ = BdfFileState::None;
    std::string path_;
    std::string title_;
    std::unique_ptr<BdfHeader> header_;
    BdfMainHeader mainHeader_;
    int64_t dataStart_ = 0;
    int modeBits_ = 0;

    // Record layout.
    bool setUp_ = false;
    int recordMs_ = 0;
    double recordSeconds_ = 0.0;
    bool bdfPlus_ = false;
    int listCount_ = 0;
    int annotationCount_ = 0;
    int dataSamplesPerRecord_ = 0;
    int statusSamplesPerRecord_ = 0;
    int totalSamples_ = 0;
    int statusOffset_ = 0;
    int preTrigger_ = 0;
    int dataRate_ = 0;
    int statusRate_ = 0;

    // Private copy of the channel list, refreshed at every batch; each
    // copy's savedReadPos is where the next batch starts reading.
    std::vector<AcqChannel> listCopy_;
    bool restartReading_ = true;
    std::vector<RecordChannel> recordChannels_;
    // Per list entry: its signal's offset and samples in a record, samples
    // per frame, and pre-trigger samples.
    std::vector<int32_t> entryOffset_;
    std::vector<int32_t> entrySamples_;
    std::vector<int32_t> entryPerFrame_;
    std::vector<int32_t> entryPreTrigger_;
    int statusEntry_ = -1;
    int preTriggerMs_ = 0;

    // Recorded-channel table.
    LabelTable labels_{LabelTable::kFileChars};
    ChannelStateMap channelMap_{};
    int electrodePositions_ = 0;
    int exgFlag_ = 0;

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
    bool reopenNeeded_ = false;
    bool nextStartsStretch_ = false;
    RecordingTimeBase timeBase_;
    StatusEvents statusEvents_;
    int64_t recordsStarted_ = 0;
    int64_t recordCount_ = 0;  // records in the file
    int64_t nextRecord_ = 0;   // number the next written record gets
    double lastNewOnset_ = 0.0;

    // Last: the writer thread ends before the fields it reports to.
    RecordWriteQueue writer_;
};

}  // namespace ondrix
