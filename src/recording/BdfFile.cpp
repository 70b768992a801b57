#include "recording/BdfFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <new>

#include "bdf/AnnotationText.h"
#include "bdf/BdfHeaderBuilder.h"
#include "bdf/BdfLayout.h"
#include "engine/ChannelList.h"
#include "platform/FileTime.h"
#include "platform/UserPrompt.h"
#include "recording/RecordingFileState.h"
#include "recording/RecordingTexts.h"
#include "recording/SystemRecordFileIo.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

namespace {

// The chosen name up to its first '.'.
std::string TitleOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

}  // namespace

BdfFile::BdfFile(ProgramSettings& settings)
    : settings_(settings), writer_(*this, SystemRecordFileIo::Instance()) {}

BdfFile::~BdfFile() {
    EndThread();
    // The writer reports to this object: it finishes while the object is whole.
    writer_.WaitUntilWritten();
}

void BdfFile::SetFileIo(RecordFileIo& io) {
    writer_.SetIo(io);
}

void BdfFile::SetReadIo(RecordReadIo& io) {
    ScopedLock lock(lock_);
    readBack_.SetIo(io);
}

void BdfFile::StartThread() {
    if (thread_.Running()) return;
    thread_.Start([this](msg::NewBatch& batch) { OnBatch(batch); });
}

void BdfFile::EndThread() {
    if (thread_.Running()) thread_.Quit();
}

bool BdfFile::Post(msg::NewBatch batch) {
    ++pendingBatches_;
    if (thread_.Post(batch)) return true;
    --pendingBatches_;
    return false;
}

void BdfFile::OnBatch(const msg::NewBatch& batch) {
    if (batch.channels != nullptr) {
        if (dataLock_ == nullptr) {
            HandleBatch(batch.count, *batch.channels);
        } else {
            std::lock_guard data(*dataLock_);
            HandleBatch(batch.count, *batch.channels);
        }
    }
    --pendingBatches_;
}

const ChannelStateMap& BdfFile::SetUpRecording(const ChannelList& channels,
                                               const AcqAndTrigSettings& settings, int modeBits) {
    ScopedLock lock(lock_);
    modeBits_ = modeBits;
    try {
        TakeAnnotations();
        const BdfLayout layout =
            assembler_.LayOut(channels, settings, Settings().BdfPLUS != 0, annotationInput_.load());
        plainLayout_ = !layout.bdfPlus;
        header_ = BdfHeaderBuilder::Build(layout, mainHeader_);
        dataStart_ = header_->size;
        if (Writing()) writer_.PushHeader(std::make_shared<BdfHeader>(*header_));
        assembler_.Arm();
    } catch (const std::bad_alloc&) {
        // Not set up: batches are ignored and Go reports the failure.
        assembler_.Disarm();
    }
    return assembler_.Table().channelMap;
}

void BdfFile::HandleBatch(int32_t f, const ChannelList& channels) {
    ScopedLock lock(lock_);
    TakeAnnotations();
    assembler_.HandleBatch(f, channels);
}

void BdfFile::TakeAnnotations() {
    std::vector<QueuedAnnotation> taken;
    {
        ScopedLock queue(annotationLock_);
        taken.swap(annotations_);
    }
    for (const QueuedAnnotation& annotation : taken) {
        assembler_.AddAnnotation(annotation.runSample, annotation.text, annotation.source);
    }
}

bool BdfFile::Annotate(int64_t runSample, std::string text, AnnotationSource source) {
    if (state_ != BdfFileState::Writing || plainLayout_) return false;
    ScopedLock queue(annotationLock_);
    if (static_cast<int64_t>(annotations_.size()) + assembler_.PendingAnnotations() >=
        kMaxWaitingAnnotations) {
        return false;
    }
    annotations_.push_back({runSample, std::move(text), source});
    return true;
}

bool BdfFile::SetUp(const ChannelList& channels, const AcqAndTrigSettings& settings, int modeBits) {
    SetUpRecording(channels, settings, modeBits);
    return IsSetUp();
}

void BdfFile::SetUpAgain(const ChannelList& channels) {
    AcqAndTrigSettings settings;
    {
        ScopedLock lock(lock_);
        settings.FrameLen = assembler_.RecordMs();
        settings.PreTrig = assembler_.PreTriggerMs();
    }
    SetUpRecording(channels, settings, modeBits_);
}

void BdfFile::SetStartTime(int64_t fileTime) {
    ScopedLock lock(lock_);
    // Those queued so far count in the run that ends here.
    TakeAnnotations();
    assembler_.SetStartTime(fileTime);
}

bool BdfFile::IsOpen() const {
    return state_ != BdfFileState::None;
}

bool BdfFile::IsOpenForWriting() const {
    return state_ == BdfFileState::Writing;
}

bool BdfFile::IsSetUp() const {
    return assembler_.IsSetUp();
}

bool BdfFile::HoldsRecords() const {
    // Records still queued count: setting the file up again for another
    // layout would put them behind a header that does not describe them.
    return state_ == BdfFileState::Writing && (recordCount_ > 0 || writer_.QueuedRecords() > 0);
}

int BdfFile::FilePinCount() const {
    return Table().electrodePositions;
}

int BdfFile::FileExtraCount() const {
    return Table().exgFlag;
}

void BdfFile::SetFileState(BdfFileState state, uint32_t recordingFileState) {
    state_ = state;
    Settings().RecordingFileState = recordingFileState;
}

// One megabyte of the WriteQueueMB setting.
constexpr int64_t kQueueMegabyte = 1'000'000;

int64_t BdfFile::WriteQueueBytes() const {
    return std::max<int64_t>(Settings().WriteQueueMB, 1) * kQueueMegabyte;
}

bool BdfFile::CreateFile(const std::string& path, const BdfMainHeader& image,
                         ExistingFile existing) {
    {
        ScopedLock lock(lock_);
        if (state_ != BdfFileState::None) return false;
    }
    // A file dropped after a failure may still have records on their way.
    writer_.WaitUntilWritten();
    // The old file (or a link) goes, and the new one is made only where
    // nothing is: never written through a link or into another's file.
    if (existing == ExistingFile::Replace) (void)::unlink(path.c_str());
    // Opened outside the lock: a batch waits for it under the data lock.
    const int writeFd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    // The reader's own descriptor of the same file, whatever its name does.
    const int readFd = writeFd < 0 ? -1 : ::fcntl(writeFd, F_DUPFD_CLOEXEC, 0);
    if (writeFd < 0 || readFd < 0) {
        const int why = errno;
        if (writeFd >= 0) {
            // Only the empty file just made, if the name still leads to it.
            if (FileIdentity::OfName(path).Same(FileIdentity::Of(writeFd))) ::unlink(path.c_str());
            ::close(writeFd);
        }
        if (prompt_ != nullptr) {
            prompt_->Show(RecordingTexts::kErrorOpeningFile, RecordingTexts::kErrorCaption,
                          PromptIcon::Error);
        }
        errno = why;
        return false;
    }
    ScopedLock lock(lock_);
    if (state_ != BdfFileState::None) {
        ::close(writeFd);
        ::close(readFd);
        return false;
    }
    recordCount_ = 0;
    path_ = path;
    created_ = FileIdentity::Of(writeFd);
    readBack_.Reset(readFd);
    writer_.Open(writeFd, path, image, WriteQueueBytes());
    mainHeader_ = image;
    title_ = TitleOf(path);
    assembler_.StartFile();
    // Until a set-up lays the records out, the setting says what it will be.
    if (!IsSetUp()) plainLayout_ = Settings().BdfPLUS == 0;
    SetFileState(BdfFileState::Writing, kFileStateEmpty);
    return true;
}

bool BdfFile::Close() {
    {
        ScopedLock lock(lock_);
        if (state_ == BdfFileState::Writing) writer_.PushClose(mainHeader_, false);
    }
    // The header is completed after the last queued record is on disk.
    writer_.WaitUntilWritten();
    const bool closed = !writer_.TakeCloseFailed();
    if (!closed && prompt_ != nullptr) {
        prompt_->Show(RecordingTexts::kErrorClosingFile, RecordingTexts::kErrorCaption,
                      PromptIcon::Error);
    }
    ScopedLock lock(lock_);
    if (state_ == BdfFileState::None) return closed;
    if (state_ == BdfFileState::Writing) mainHeader_.SetRecordCount(recordCount_);
    DropFile();
    review_.reset();
    header_.reset();
    // Those still queued are dropped with the waiting ones, and counted.
    TakeAnnotations();
    assembler_.Clear();
    plainLayout_ = false;
    recordCount_ = 0;
    return closed;
}

void BdfFile::DropFile() {
    readBack_.Reset();
    SetFileState(BdfFileState::None, kFileStateNone);
}

void BdfFile::OpenForReview(std::unique_ptr<ReviewFile> review) {
    ScopedLock lock(lock_);
    title_ = review->Title();
    path_ = review->Path();
    mainHeader_ = review->MainHeader();
    header_.reset();
    dataStart_ = review->DataStart();
    recordCount_ = review->RecordsFound();
    assembler_.ShowReview(review->Table(), review->RecordMs(), review->RecordSeconds());
    review_ = std::move(review);
    SetFileState(BdfFileState::Reading, kFileStateReading);
}

BdfFile::ReadPlan BdfFile::PlanRead() const {
    ScopedLock lock(lock_);
    ReadPlan plan;
    if (review_ != nullptr) {
        plan.reader = review_->Reader();
        plan.records = review_->RecordsFound();
        plan.dataStart = review_->DataStart();
    } else if (state_ != BdfFileState::None) {
        plan.reader = readBack_;
        plan.records = recordCount_;
        plan.dataStart = dataStart_;
    } else {
        return plan;
    }
    plan.totalSamples = TotalSamples();
    plan.annotationCount = AnnotationCount();
    plan.bdfPlus = BdfPlus();
    return plan;
}

bool BdfFile::ReadAnnotation(int64_t k, AnnotationFields& fields,
                             std::vector<ExtraAnnotation>* extras) {
    const ReadPlan plan = PlanRead();
    if (!plan.bdfPlus || plan.totalSamples <= 0) return false;
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(plan.annotationCount, 0)),
                                          static_cast<size_t>(plan.totalSamples)) *
                         3;
    // Never less than the decoder reads; the rest stays 0.
    std::vector<uint8_t> area(std::max(count, kAnnotationBytes), 0);
    if (!plan.reader.ReadHead(k, plan.records, plan.dataStart, plan.totalSamples, area.data(),
                              extras != nullptr ? count : std::min(count, kAnnotationBytes))) {
        return false;
    }
    fields = DecodeAnnotation(area.data());
    if (extras != nullptr) *extras = DecodeExtraAnnotations(area.data(), count);
    return true;
}

bool BdfFile::ReadRecord(int64_t k, RecordSlot& slot) const {
    const ReadPlan plan = PlanRead();
    return plan.reader.Read(k, plan.records, plan.dataStart, plan.totalSamples, plan.bdfPlus, slot);
}

std::optional<RecordLayout> BdfFile::Layout() const {
    ScopedLock lock(lock_);
    if (state_ == BdfFileState::None && !IsSetUp()) return std::nullopt;
    return RecordLayout{Table(), RecordMs(), path_, title_, mainHeader_};
}

// A queue full of records the disk has not taken yet ends the file, which
// keeps the records queued before.
bool BdfFile::Queue(SharedRecord record) {
    Deliver(record, true);
    if (writer_.PushRecord(std::move(record))) return true;
    if (prompt_ != nullptr) {
        prompt_->Show(RecordingTexts::kDiskTooSlow, RecordingTexts::kErrorCaption,
                      PromptIcon::Error);
    }
    writer_.PushClose(mainHeader_, true);
    writer_.PushNotWritten();
    DropFile();
    return false;
}

void BdfFile::QueueNotWritten(SharedRecord record) {
    Deliver(std::move(record), false);
    writer_.PushNotWritten();
}

// Before the writer has it, which may tell of it at once.
void BdfFile::Deliver(SharedRecord record, bool written) {
    const int64_t bound = WriteQueueBytes();
    ScopedLock lock(deliveryLock_);
    if (!written && record != nullptr) {
        waitingBytes_ += static_cast<int64_t>(record->bytes.size());
        // Behind a slow disk, records not written keep their bytes within
        // the write queue's bound, the newest first: a view shows the last.
        for (Delivery& d : delivery_) {
            if (waitingBytes_ <= bound) break;
            if (d.written || d.record == nullptr) continue;
            waitingBytes_ -= static_cast<int64_t>(d.record->bytes.size());
            d.record.reset();
        }
    }
    delivery_.push_back({std::move(record), written});
}

// The record the writer tells of next; `written`, the one it wrote, is found
// among those handed over even if the count went astray.
SharedRecord BdfFile::Delivered(const SharedRecord& written) {
    ScopedLock lock(deliveryLock_);
    while (!delivery_.empty()) {
        SharedRecord next = std::move(delivery_.front().record);
        if (!delivery_.front().written && next != nullptr) {
            waitingBytes_ -= static_cast<int64_t>(next->bytes.size());
        }
        delivery_.pop_front();
        if (written == nullptr || next == written) return next;
    }
    return written;
}

// The start time is on disk from the first record on, so a file cut off
// before its close still says when it was made.
void BdfFile::FirstRecordStarted(int64_t fileTime) {
    mainHeader_.SetStartTime(FileTimeToLocalTime(fileTime));
    if (Writing()) writer_.PushMainHeader(mainHeader_);
}

void BdfFile::RecordWritten(const SharedRecord& record, int64_t position) {
    {
        ScopedLock lock(lock_);
        recordCount_ = position + 1;
        if (state_ == BdfFileState::Writing) Settings().RecordingFileState = kFileStateRecords;
    }
    (void)Delivered(record);
    if (frameMailbox_ != nullptr) {
        frameMailbox_->Post(msg::RecordDone{record, static_cast<int32_t>(position)});
    }
}

void BdfFile::RecordNotWritten() {
    SharedRecord record = Delivered(nullptr);
    if (frameMailbox_ != nullptr) frameMailbox_->Post(msg::RecordDone{std::move(record), -1});
}

// Acquisition goes on without a file.
void BdfFile::FileFailed(const char* text) {
    if (prompt_ != nullptr) {
        prompt_->Show(text, RecordingTexts::kErrorCaption, PromptIcon::Error);
    }
    ScopedLock lock(lock_);
    if (state_ == BdfFileState::Writing) DropFile();
}

}  // namespace ondrix
