#include "recording/BdfFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/ChannelList.h"
#include "platform/FileIo.h"
#include "platform/UserPrompt.h"
#include "recording/BdfHeaderBuilder.h"
#include "recording/BdfHeaderWriter.h"
#include "recording/BdfLayout.h"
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
    if (fd_ >= 0) ::close(fd_);
}

void BdfFile::SetFileIo(RecordFileIo& io) {
    writer_.SetIo(io);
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

int BdfFile::SlotCountFor(int recordMs) {
    if (recordMs <= 0) return kMinSlots;
    // Every record completed in one batch needs a slot, plus the one still
    // filling and one more, so that the slot a view was just told about is
    // not the next to be refilled.
    const int perBatch = (kMaxBatchMs + recordMs - 1) / recordMs;
    return std::max(kMinSlots, perBatch + 3);
}

void BdfFile::FreeLayout() {
    listCopy_.clear();
    recordChannels_.clear();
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

const ChannelStateMap& BdfFile::SetUpRecording(const ChannelList& channels,
                                               const AcqAndTrigSettings& settings, int modeBits) {
    std::lock_guard lock(lock_);
    recording_ = false;
    stopAfterRecord_ = false;
    reopenNeeded_ = false;
    nextStartsStretch_ = false;
    lastNewOnset_ = 0.0;
    try {
        LayOut(channels, settings, modeBits);
    } catch (const std::bad_alloc&) {
        // Not set up: batches are ignored and Go reports the failure.
        FreeLayout();
        listCount_ = 0;
        totalSamples_ = 0;
    }
    return channelMap_;
}

void BdfFile::LayOut(const ChannelList& channels, const AcqAndTrigSettings& settings,
                     int modeBits) {
    FreeLayout();
    listCount_ = channels.Count();
    listCopy_.assign(channels.Data(), channels.Data() + listCount_);
    modeBits_ = modeBits;

    // Never a record without samples, whatever the caller was given.
    const AcqFieldRange lengths = AcqFieldLimits(AcqField::RecordLength, 0);
    recordMs_ = std::clamp(settings.FrameLen, lengths.min, lengths.max);
    preTriggerMs_ = settings.PreTrig;
    recordSeconds_ = recordMs_ / 1000.0;
    bdfPlus_ = Settings().BdfPLUS != 0;
    annotationCount_ = bdfPlus_ ? BdfHeader::kAnnotationSamples : 0;
    int32_t offset = annotationCount_;

    labels_.Clear();
    channelMap_.fill(0);
    electrodePositions_ = 0;
    exgFlag_ = 0;
    dataRate_ = 0;
    statusRate_ = 0;
    dataSamplesPerRecord_ = 0;
    statusSamplesPerRecord_ = 0;
    preTrigger_ = 0;

    BdfLayout layout;
    layout.recordMs = recordMs_;
    layout.bdfPlus = bdfPlus_;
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
            statusRate_ = channel.rate;
            statusSamplesPerRecord_ = samples;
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
        recordChannels_.push_back(record);
        const std::string label(channel.label, strnlen(channel.label, sizeof channel.label));
        labels_.SetLabel(channel.id, label);
        if (channel.id < kChannelPositions) channelMap_[static_cast<size_t>(channel.id)] = 255;
        if (channel.id < 256) {
            electrodePositions_ = std::max(electrodePositions_, channel.id + 1);
        } else {
            exgFlag_ = 8;
        }
        dataRate_ = channel.rate;
        dataSamplesPerRecord_ = samples;
        layout.channels.push_back({channel.id, label, channel.rate});
        entryOffset_[at] = offset;
        offset += samples;
    }
    statusOffset_ = offset;
    totalSamples_ = offset + statusSamplesPerRecord_;
    if (statusEntry_ >= 0) entryOffset_[static_cast<size_t>(statusEntry_)] = statusOffset_;

    const size_t recordBytes = static_cast<size_t>(totalSamples_) * 3;
    const int slotCount = SlotCountFor(recordMs_);
    recordBuffer_ = std::make_unique<uint8_t[]>(recordBytes * static_cast<size_t>(slotCount));
    slots_.assign(static_cast<size_t>(slotCount), RecordSlot{});
    slotStartedAs_.assign(static_cast<size_t>(slotCount), 0);
    for (int k = 0; k < slotCount; ++k) {
        RecordSlot& slot = slots_[static_cast<size_t>(k)];
        slot.annotated = bdfPlus_ ? 1 : 0;
        slot.buffer = recordBuffer_.get() + recordBytes * static_cast<size_t>(k);
        slot.counters.assign(static_cast<size_t>(listCount_), 0);
    }
    lastTaken_ = -1;

    timeBase_.Reset(static_cast<uint32_t>(std::max(statusRate_, 0)));
    header_ = BdfHeaderBuilder::Build(layout, mainHeader_);
    dataStart_ = header_->size;
    if (state_ == BdfFileState::Writing) writer_.PushHeader(std::make_shared<BdfHeader>(*header_));
    setUp_ = true;
    restartReading_ = true;
}

bool BdfFile::SetUp(const ChannelList& channels, const AcqAndTrigSettings& settings, int modeBits) {
    SetUpRecording(channels, settings, modeBits);
    return IsSetUp();
}

void BdfFile::SetUpAgain(const ChannelList& channels) {
    AcqAndTrigSettings settings;
    {
        std::lock_guard lock(lock_);
        settings.FrameLen = recordMs_;
        settings.PreTrig = preTriggerMs_;
    }
    SetUpRecording(channels, settings, modeBits_);
}

void BdfFile::SetStartTime(int64_t fileTime) {
    std::lock_guard lock(lock_);
    timeBase_.SetStartTime(fileTime);
    // Go attached fresh buffers: the next batch starts at their first slot.
    restartReading_ = true;
    AbandonFilling();
}

// A record left filling by an acquisition that ended without completing it
// (a failed cycle) cannot go on with the samples of a new run.
void BdfFile::AbandonFilling() {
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

bool BdfFile::IsOpen() const {
    return state_ != BdfFileState::None;
}

bool BdfFile::IsOpenForWriting() const {
    return state_ == BdfFileState::Writing;
}

bool BdfFile::IsSetUp() const {
    return setUp_;
}

bool BdfFile::HoldsRecords() const {
    return state_ == BdfFileState::Writing && recordCount_ > 0;
}

int BdfFile::FilePinCount() const {
    return electrodePositions_;
}

int BdfFile::FileExtraCount() const {
    return exgFlag_;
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

bool BdfFile::CreateFile(const std::string& path, const BdfMainHeader& image) {
    {
        std::lock_guard lock(lock_);
        if (state_ != BdfFileState::None) return false;
    }
    // A file dropped after a failure may still have records on their way.
    writer_.WaitUntilWritten();
    // Opened outside the lock: a batch waits for it under the data lock.
    const int writeFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int readFd = writeFd < 0 ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (writeFd < 0 || readFd < 0) {
        if (writeFd >= 0) ::close(writeFd);
        if (prompt_ != nullptr) {
            prompt_->Show(RecordingTexts::kErrorOpeningFile, RecordingTexts::kErrorCaption,
                          PromptIcon::Error);
        }
        return false;
    }
    std::lock_guard lock(lock_);
    if (state_ != BdfFileState::None) {
        ::close(writeFd);
        ::close(readFd);
        return false;
    }
    recordCount_ = 0;
    nextRecord_ = 0;
    recordsStarted_ = 0;
    path_ = path;
    fd_ = readFd;
    writer_.Open(writeFd, path, image, WriteQueueBytes());
    mainHeader_ = image;
    title_ = TitleOf(path);
    timeBase_.Reset(static_cast<uint32_t>(std::max(statusRate_, 0)));
    SetFileState(BdfFileState::Writing, kFileStateEmpty);
    return true;
}

void BdfFile::Close() {
    {
        std::lock_guard lock(lock_);
        if (state_ == BdfFileState::Writing) writer_.PushClose(mainHeader_, false);
    }
    // The header is completed after the last queued record is on disk.
    writer_.WaitUntilWritten();
    std::lock_guard lock(lock_);
    if (state_ == BdfFileState::None) return;
    if (state_ == BdfFileState::Writing) mainHeader_.SetRecordCount(recordCount_);
    DropFile();
    review_.reset();
    header_.reset();
    FreeLayout();
    recording_ = false;
    bdfPlus_ = false;
    recordCount_ = 0;
    nextRecord_ = 0;
    dataSamplesPerRecord_ = 0;
    statusSamplesPerRecord_ = 0;
    annotationCount_ = 0;
    totalSamples_ = 0;
    listCount_ = 0;
}

void BdfFile::DropFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    SetFileState(BdfFileState::None, kFileStateNone);
}

void BdfFile::OpenForReview(std::unique_ptr<ReviewFile> review) {
    std::lock_guard lock(lock_);
    title_ = review->Title();
    path_ = review->Path();
    mainHeader_ = review->MainHeader();
    header_.reset();
    dataStart_ = review->DataStart();
    recordCount_ = review->RecordsFound();
    recordsStarted_ = 0;
    setUp_ = false;
    listCount_ = 0;
    recordMs_ = review->RecordMs();
    recordSeconds_ = review->RecordSeconds();
    preTrigger_ = 0;
    ShowTable(review->Table());
    review_ = std::move(review);
    SetFileState(BdfFileState::Reading, kFileStateReading);
}

void BdfFile::ShowTable(const BdfSignalTable& table) {
    bdfPlus_ = table.bdfPlus;
    annotationCount_ = table.annotationCount;
    dataSamplesPerRecord_ = table.dataSamplesPerRecord;
    statusSamplesPerRecord_ = table.statusSamplesPerRecord;
    totalSamples_ = table.totalSamples;
    statusOffset_ = table.statusOffset;
    dataRate_ = table.dataRate;
    statusRate_ = table.statusRate;
    recordChannels_ = table.channels;
    labels_ = table.labels;
    channelMap_ = table.channelMap;
    electrodePositions_ = table.electrodePositions;
    exgFlag_ = table.exgFlag;
}

bool BdfFile::ReadRecord(int64_t k, RecordSlot& slot) {
    std::lock_guard lock(lock_);
    if (review_ != nullptr) return review_->ReadRecord(k, slot);
    if (state_ == BdfFileState::None || fd_ < 0 || totalSamples_ == 0 || k < 0 ||
        k >= recordCount_ || slot.buffer == nullptr) {
        return false;
    }
    slot.annotated = bdfPlus_ ? 1 : 0;
    const int64_t recordBytes = static_cast<int64_t>(totalSamples_) * 3;
    if (FileIo::ReadFullyAt(fd_, slot.buffer, static_cast<size_t>(recordBytes),
                            dataStart_ + k * recordBytes) != recordBytes) {
        return false;
    }
    slot.recordNumber = static_cast<int32_t>(k);
    return true;
}

// Under the locks: the record is copied out of its slot and queued; it
// counts once the writer has it on disk. A queue full of records the disk
// has not taken yet ends the file, which keeps the records queued before.
void BdfFile::QueueRecord(RecordSlot& slot) {
    auto record = std::make_shared<CompletedRecord>();
    const auto bytes = static_cast<size_t>(totalSamples_) * 3;
    record->bytes.assign(slot.buffer, slot.buffer + bytes);
    record->annotated = slot.annotated;
    record->triggered = slot.triggered;
    if (writer_.PushRecord(std::move(record))) return;
    slot.recordNumber = -1;
    if (prompt_ != nullptr) {
        prompt_->Show(RecordingTexts::kDiskTooSlow, RecordingTexts::kErrorCaption,
                      PromptIcon::Error);
    }
    writer_.PushClose(mainHeader_, true);
    writer_.PushNotWritten();
    DropFile();
}

void BdfFile::RecordWritten(const SharedRecord& record, int64_t position) {
    {
        std::lock_guard lock(lock_);
        recordCount_ = position + 1;
        if (state_ == BdfFileState::Writing) Settings().RecordingFileState = kFileStateRecords;
    }
    if (frameMailbox_ != nullptr) {
        frameMailbox_->Post(msg::RecordDone{record, static_cast<int32_t>(position)});
    }
}

void BdfFile::RecordNotWritten() {
    if (frameMailbox_ != nullptr) frameMailbox_->Post(msg::RecordDone{nullptr, -1});
}

// Acquisition goes on without a file.
void BdfFile::FileFailed(const char* text) {
    if (prompt_ != nullptr) {
        prompt_->Show(text, RecordingTexts::kErrorCaption, PromptIcon::Error);
    }
    std::lock_guard lock(lock_);
    if (state_ == BdfFileState::Writing) DropFile();
}

// Slots of records completed before this batch are free again.
void BdfFile::ReopenPoint() {
    reopenNeeded_ = false;
    for (RecordSlot& slot : slots_) {
        if (slot.state == RecordSlot::kDone) slot.state = RecordSlot::kFree;
    }
}

}  // namespace ondrix
