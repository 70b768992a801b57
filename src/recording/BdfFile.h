#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfHeader.h"
#include "bdf/BdfMainHeader.h"
#include "bdf/RecordChannel.h"
#include "bdf/RecordReader.h"
#include "bdf/RecordSlot.h"
#include "bdf/RecordSource.h"
#include "bdf/ReviewFile.h"
#include "engine/RecordingHooks.h"
#include "engine/RecordingMessage.h"
#include "platform/CriticalSection.h"
#include "platform/MessageThread.h"
#include "recording/FileIdentity.h"
#include "recording/FrameMessage.h"
#include "recording/RecordAssembler.h"
#include "recording/RecordWriteQueue.h"
#include "settings/ChannelStateMap.h"
#include "settings/LabelTable.h"

namespace ondrix {

class ChannelList;
class ProgramSettings;
class RecordFileIo;
class UserPrompt;
struct AcqAndTrigSettings;

// What CreateFile does with a file already at its path: refuse it, or
// replace it (after the operator was asked).
enum class ExistingFile { Refuse, Replace };

// The recording-file object held by the main frame: the open BDF file and
// what the views read of it. It owns the parts and wires them: the recording
// thread, the RecordAssembler that lays out and fills the records, the
// RecordWriteQueue that writes them, and a file opened for review (a
// ReviewFile, whose tables it shows).
//
// Locks: a batch runs under the engine's data lock (taken by the recording
// thread) and then this object's lock. A record read takes this lock only
// to copy what it needs and reads with no lock held, so a slow disk never
// keeps a batch waiting.
// Completed records go to the write queue, whose thread writes them with
// none of these locks held and takes this lock only to count them.
// As a RecordSource it keeps that contract: Layout() and ReadRecord() take
// this lock briefly and never the data lock.
class BdfFile : public RecordSource,
                public RecordingHooks,
                public RecordingMailbox,
                private RecordAssembler::Output,
                private RecordWriteQueue::Listener {
  public:
    static constexpr int kMinSlots = RecordAssembler::kMinSlots;
    static constexpr int kMaxBatchMs = RecordAssembler::kMaxBatchMs;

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
    // How records of the file being written are read back (the system's
    // reads unless set).
    void SetReadIo(RecordReadIo& io);

    // The recording thread: handles each msg::NewBatch under the data lock
    // and ends at EndThread(). Post batches to ThreadMailbox():
    // a batch posted and not yet handled counts as a record in progress.
    void StartThread();
    RecordingMailbox& ThreadMailbox() { return *this; }
    bool Post(msg::NewBatch batch) override;
    void EndThread();
    // Waits until the recording thread has handled every batch posted
    // before. Any other thread, holding neither the data lock nor this lock.
    void WaitForBatches() { thread_.WaitUntilIdle(); }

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
    // TotalSamples() * 3 bytes). Any thread; holds no lock while it reads.
    bool ReadRecord(int64_t k, RecordSlot& slot) const override;
    // The open file's layout, or with no file the records Go laid out.
    // Any thread, without this lock: takes it to copy.
    std::optional<RecordLayout> Layout() const override;
    // Reads and decodes the annotation area of record k of a BDF+ file,
    // without reading the rest of the record; false for a plain file, a
    // record outside the file or a failed read. With `extras` it also gets
    // the annotations put in from outside.
    bool ReadAnnotation(int64_t k, AnnotationFields& fields,
                        std::vector<ExtraAnnotation>* extras = nullptr);

    // Annotations from outside. Annotate puts `text` into the file being
    // written at data-rate sample `runSample` of the current run (the run
    // whose start time came last, counted as RunSamples() counts); true when
    // it will be written, false when no file is being written, its layout has
    // no annotation signal, or too many are waiting. Any thread, holding
    // neither the data lock nor this lock: it takes only a small lock of its
    // own, and the recording thread places the text at its next batch.
    // Those still waiting when the file closes (their samples came after its
    // last record) are counted by source, not written.
    bool Annotate(int64_t runSample, std::string text,
                  AnnotationSource source = AnnotationSource::Command);
    // Annotations of `source` that Annotate took and the file could not
    // keep, since this object was made. Any thread, no lock.
    int64_t DroppedAnnotations(AnnotationSource source) const {
        return assembler_.DroppedAnnotations(source);
    }
    // Data-rate samples the records have walked in the current run: the
    // sample acquired last is RunSamples() - 1. Any thread, no lock.
    int64_t RunSamples() const { return assembler_.RunSamples(); }
    // Whether the next set-up gives a BDF+ file the larger annotation signal
    // that holds annotations from outside. Any thread, no lock.
    void SetAnnotationInput(bool on) { annotationInput_ = on; }
    // At most this many annotations wait to be placed; more are refused.
    static constexpr int64_t kMaxWaitingAnnotations = 100'000;

    // Holds `review` as the open file (state Reading) and shows its layout
    // and channel tables. Only with no file open.
    void OpenForReview(std::unique_ptr<ReviewFile> review);

    // File lifecycle. CreateFile makes a new file at `path`, never through
    // a link, with `image` as its main header; "Error opening file" on
    // failure (errno says why).
    bool CreateFile(const std::string& path, const BdfMainHeader& image,
                    ExistingFile existing = ExistingFile::Refuse);
    // The file CreateFile made, whatever its name leads to now.
    const FileIdentity& CreatedFile() const { return created_; }
    // Waits until every queued record is written, then writes the record
    // count and the main header of a file open for writing, closes it and
    // drops the layout. Nothing else happens with no file. False, after
    // "Error closing file", when the header and count may not be on disk.
    bool Close();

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
    bool RecordInProgress() const override { return assembler_.Recording() || pendingBatches_ > 0; }
    void SetWriteDisabled(bool disabled) override { assembler_.SetWriteDisabled(disabled); }

    // Read access for views, panels and tools. Take Lock() for values that a
    // running batch may change.
    CriticalSection& Lock() RETURN_CAPABILITY(lock_) { return lock_; }
    // Any thread, no lock: the writer thread drops a file that failed and
    // counts records as they reach the disk, so each is a value of one moment.
    BdfFileState State() const override { return state_; }
    const std::string& Path() const { return path_; }
    const std::string& Title() const { return title_; }
    const BdfHeader* Header() const {
        return review_ != nullptr ? &review_->Header() : header_.get();
    }
    const BdfMainHeader& MainHeader() const { return mainHeader_; }
    int64_t DataStart() const { return dataStart_; }
    int RecordMs() const { return assembler_.RecordMs(); }
    double RecordSeconds() const { return assembler_.RecordSeconds(); }
    bool BdfPlus() const { return Table().bdfPlus; }
    int ListCount() const { return assembler_.ListCount(); }
    int AnnotationCount() const { return Table().annotationCount; }
    int DataSamplesPerRecord() const { return Table().dataSamplesPerRecord; }
    int StatusSamplesPerRecord() const { return Table().statusSamplesPerRecord; }
    int TotalSamples() const { return Table().totalSamples; }
    int StatusOffset() const { return Table().statusOffset; }
    int PreTrigger() const { return assembler_.PreTrigger(); }
    int DataRate() const { return Table().dataRate; }
    int StatusRate() const { return Table().statusRate; }
    const std::vector<RecordChannel>& Channels() const { return Table().channels; }
    const LabelTable& Labels() const { return Table().labels; }
    const ChannelStateMap& ChannelMap() const { return Table().channelMap; }
    int ElectrodePositions() const { return Table().electrodePositions; }
    int ExgFlag() const { return Table().exgFlag; }
    // Any thread, no lock (see State()).
    int64_t RecordCount() const override { return recordCount_; }
    int64_t RecordsStarted() const { return assembler_.RecordsStarted(); }
    // A record is being filled now (a batch waiting to be handled aside).
    bool FillingRecord() const { return assembler_.Recording(); }
    int SlotCount() const { return assembler_.SlotCount(); }
    const RecordSlot& Slot(int k) const { return assembler_.Slot(k); }
    bool WriteDisabled() const { return assembler_.WriteDisabled(); }
    // Reader additions: the file's size, the records it holds and the
    // review slot (buffer of TotalSamples() * 3 bytes).
    int64_t FileSize() const { return review_ != nullptr ? review_->FileSize() : 0; }
    int64_t RecordsFound() const { return review_ != nullptr ? review_->RecordsFound() : 0; }
    RecordSlot& ReviewSlot() { return review_ != nullptr ? review_->Slot() : noReviewSlot_; }
    // The file open for review; null unless Reading.
    const ReviewFile* Review() const { return review_.get(); }

    static int SlotCountFor(int recordMs) { return RecordAssembler::SlotCountFor(recordMs); }

  private:
    ProgramSettings& Settings() const { return settings_; }
    const BdfSignalTable& Table() const { return assembler_.Table(); }
    void OnBatch(const msg::NewBatch& batch);
    // Hands the queued annotations to the assembler.
    void TakeAnnotations() REQUIRES(lock_);

    // What a read needs, copied under the lock; the reader shares the
    // descriptor, so the read goes on if the file closes meanwhile.
    struct ReadPlan {
        RecordReader reader;
        int64_t records = 0;
        int64_t dataStart = 0;
        int totalSamples = 0;
        int annotationCount = 0;
        bool bdfPlus = false;
    };
    ReadPlan PlanRead() const;
    void SetFileState(BdfFileState state, uint32_t recordingFileState);
    void DropFile() REQUIRES(lock_);
    int64_t WriteQueueBytes() const;

    // RecordAssembler::Output, under the locks.
    bool Writing() const override { return state_ == BdfFileState::Writing; }
    bool Queue(SharedRecord record) override REQUIRES(lock_);
    void QueueNotWritten(SharedRecord record) override;
    void FirstRecordStarted(int64_t fileTime) override;

    // The records handed to the writer, in order, until it tells of each;
    // a record not written reaches the frame with its bytes from here.
    void Deliver(SharedRecord record, bool written);
    SharedRecord Delivered(const SharedRecord& written);

    // RecordWriteQueue::Listener, on the writer thread.
    void RecordWritten(const SharedRecord& record, int64_t position) override;
    void RecordNotWritten() override;
    void FileFailed(const char* text) override;

    // Thread, lock and collaborators.
    MessageThread<msg::NewBatch> thread_;
    std::atomic<int> pendingBatches_{0};
    // Mutable: the reads of a const file copy under it.
    mutable CriticalSection lock_;
    CriticalSection* dataLock_ = nullptr;
    ProgramSettings& settings_;
    UserPrompt* prompt_ = nullptr;
    FrameMailbox* frameMailbox_ = nullptr;

    // The file: readBack_ reads records of the file being written (whose
    // own descriptor is the writer's); a file open for review is review_.
    RecordReader readBack_ GUARDED_BY(lock_);
    std::unique_ptr<ReviewFile> review_;
    RecordSlot noReviewSlot_;
    // Written under lock_ (by the window's, the recording and the writer
    // thread); atomic, so State() reads it without the lock.
    std::atomic<BdfFileState> state_{BdfFileState::None};
    std::string path_;
    FileIdentity created_;
    std::string title_;
    std::unique_ptr<BdfHeader> header_;
    BdfMainHeader mainHeader_;
    int64_t dataStart_ = 0;
    int modeBits_ = 0;
    std::atomic<int64_t> recordCount_{0};  // records in the file; written under lock_

    RecordAssembler assembler_{*this};

    // Records handed to the writer and not yet told of: the recording
    // thread adds, the writer thread takes, under deliveryLock_.
    struct Delivery {
        SharedRecord record;
        bool written = false;
    };
    CriticalSection deliveryLock_;
    std::deque<Delivery> delivery_ GUARDED_BY(deliveryLock_);
    // Bytes of the records not written in delivery_.
    int64_t waitingBytes_ GUARDED_BY(deliveryLock_) = 0;

    // Annotations from outside, queued by any thread under annotationLock_
    // (taken alone, or inside lock_ by the recording thread to take them).
    struct QueuedAnnotation {
        int64_t runSample = 0;
        std::string text;
        AnnotationSource source = AnnotationSource::Command;
    };
    CriticalSection annotationLock_;
    std::vector<QueuedAnnotation> annotations_ GUARDED_BY(annotationLock_);
    std::atomic<bool> annotationInput_{false};
    // Set under lock_: the layout set up has no annotation signal.
    std::atomic<bool> plainLayout_{false};

    // Last: the writer thread ends before the fields it reports to.
    RecordWriteQueue writer_;
};

}  // namespace ondrix
