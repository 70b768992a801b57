/*
 * Runs one writer thread that takes jobs from a deque guarded by `mutex_` and carries each out on
 * the file through the `RecordFileIo` interface. Producers call the Push methods, which count
 * record bytes against `boundBytes_` and wake the thread. `Loop` takes one job at a time, marks
 * `busy_`, runs it without the lock, then releases its byte count and signals `idle_` for
 * `WaitUntilWritten`. Records land back to back after the header, each synced before the listener
 * hears of it. A failed write or reopen ends the file through `Finish`, with the count written so
 * far.
 */
#include "recording/RecordWriteQueue.h"

#include <utility>

#include "recording/RecordFileIo.h"
#include "recording/RecordingTexts.h"

namespace ondrix {

RecordWriteQueue::RecordWriteQueue(Listener& listener, RecordFileIo& io)
    : listener_(listener), io_(&io) {}

RecordWriteQueue::~RecordWriteQueue() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // The thread has been joined, so `fd_` can be read here. This closes a file left without a
    // Close job, with no header rewrite.
    if (fd_ >= 0) io_->Close(fd_);
}

void RecordWriteQueue::SetIo(RecordFileIo& io) {
    std::lock_guard lock(mutex_);
    io_ = &io;
}

void RecordWriteQueue::Open(int fd, const std::string& path, const BdfMainHeader& image,
                            int64_t boundBytes) {
    std::lock_guard lock(mutex_);
    // Idle: the writer thread touches none of its own fields now.
    if (fd_ >= 0) io_->Close(fd_);
    // The counters start again, so the next header and records begin the file from offset 0.
    fd_ = fd;
    path_ = path;
    image_ = image;
    dataStart_ = 0;
    recordBytes_ = 0;
    written_ = 0;
    reopenDue_ = false;
    closeFailed_ = false;
    boundBytes_ = boundBytes;
    StartLocked();
}

void RecordWriteQueue::StartLocked() {
    // `joinable()` stays true once the thread has started, even after `Loop` returns, so the
    // object never runs a second writer thread.
    if (!thread_.joinable()) thread_ = std::thread(&RecordWriteQueue::Loop, this);
}

void RecordWriteQueue::PushHeader(std::shared_ptr<const BdfHeader> header) {
    Job job;
    job.kind = Job::Kind::Header;
    job.header = std::move(header);
    Push(std::move(job));
}

void RecordWriteQueue::PushMainHeader(const BdfMainHeader& image) {
    Job job;
    job.kind = Job::Kind::MainHeader;
    job.image = image;
    Push(std::move(job));
}

bool RecordWriteQueue::PushRecord(SharedRecord record) {
    Job job;
    job.kind = Job::Kind::Record;
    job.record = std::move(record);
    return Push(std::move(job));
}

void RecordWriteQueue::PushNotWritten() {
    Job job;
    job.kind = Job::Kind::NotWritten;
    Push(std::move(job));
}

void RecordWriteQueue::PushClose(const BdfMainHeader& image, bool cut) {
    Job job;
    job.kind = Job::Kind::Close;
    job.image = image;
    job.cut = cut;
    Push(std::move(job));
}

bool RecordWriteQueue::Push(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (job.kind == Job::Kind::Record) {
            const int64_t size = Size(job);
            // An empty queue takes any record, so an oversized one is not refused forever.
            // Example: with a bound of 1000, two 400-byte records hold 800, and a third would make
            // 1200, so it gets false. `queuedRecords_` also counts the record being written.
            if (queuedRecords_ > 0 && queuedBytes_ + size > boundBytes_) return false;
            queuedBytes_ += size;
            ++queuedRecords_;
        }
        jobs_.push_back(std::move(job));
        StartLocked();
    }
    // The notify is outside the lock, so the woken writer does not block on `mutex_` at once.
    wake_.notify_one();
    return true;
}

bool RecordWriteQueue::TakeCloseFailed() {
    std::lock_guard lock(mutex_);
    return std::exchange(closeFailed_, false);
}

int64_t RecordWriteQueue::QueuedRecords() const {
    std::lock_guard lock(mutex_);
    return queuedRecords_;
}

void RecordWriteQueue::WaitUntilWritten(std::chrono::milliseconds period,
                                        const std::function<void(int64_t)>& progress) {
    std::unique_lock lock(mutex_);
    // `busy_` matters because `Loop` pops a job before running it. An empty `jobs_` alone would
    // return while the last write is still going on.
    const auto done = [this] { return jobs_.empty() && !busy_; };
    if (period.count() <= 0 || !progress) {
        idle_.wait(lock, done);
        return;
    }
    while (!idle_.wait_for(lock, period, done)) {
        const int64_t queued = queuedRecords_;
        lock.unlock();
        // The lock is released around `progress`, so the callback may call `QueuedRecords` or push
        // without deadlock.
        progress(queued);
        lock.lock();
    }
}

int64_t RecordWriteQueue::Size(const Job& job) const {
    // Only record jobs carry bytes; the other jobs count 0 against the bound.
    return job.record ? static_cast<int64_t>(job.record->bytes.size()) : 0;
}

void RecordWriteQueue::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            // With `quit_` set, the loop still goes on while jobs remain, and returns only once
            // `jobs_` is empty.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
        // The job runs unlocked, so pushes never wait for the disk.
        Run(job);
        {
            std::lock_guard lock(mutex_);
            if (job.kind == Job::Kind::Record) {
                // Bytes are released only after the record is done, so the bound also covers the
                // record being written.
                queuedBytes_ -= Size(job);
                --queuedRecords_;
            }
            busy_ = false;
        }
        idle_.notify_all();
    }
}

void RecordWriteQueue::Run(Job& job) {
    switch (job.kind) {
        case Job::Kind::Header:
            if (fd_ < 0) return;
            // A header is written before any record, and again only while
            // the file holds none.
            dataStart_ = job.header->size;
            // `Finish` uses the record size to find where to cut the file.
            recordBytes_ = job.header->RecordSize();
            if (!io_->WriteAt(fd_, job.header->Data(), static_cast<size_t>(job.header->size), 0) ||
                !io_->Truncate(fd_, job.header->size)) {
                Fail(RecordingTexts::kErrorWritingFile, false);
            }
            return;
        case Job::Kind::MainHeader:
            // `image_` follows the newest main header even with no file open, so a later `Fail`
            // rewrites the latest one.
            image_ = job.image;
            if (fd_ >= 0 && !io_->WriteAt(fd_, image_.Data(), BdfMainHeader::kSize, 0)) {
                Fail(RecordingTexts::kErrorWritingFile, true);
            }
            return;
        case Job::Kind::Record:
            WriteRecord(job.record);
            return;
        case Job::Kind::NotWritten:
            listener_.RecordNotWritten();
            return;
        case Job::Kind::Close:
            // The flag waits for `TakeCloseFailed`.
            if (!Finish(job.image, job.cut)) {
                std::lock_guard lock(mutex_);
                closeFailed_ = true;
            }
            return;
    }
}

// Records are written in order, each at the end of what the file holds.
void RecordWriteQueue::WriteRecord(const SharedRecord& record) {
    // With no file (never opened, or ended by `Fail`), the record is only reported, which keeps
    // the listener's order.
    if (fd_ < 0) {
        listener_.RecordNotWritten();
        return;
    }
    // `reopenDue_` is set only after a successful write, and `Open` clears it, so the first record
    // goes out without a reopen.
    if (reopenDue_) {
        reopenDue_ = false;
        const RecordFileIo::Reopened reopened = io_->Reopen(fd_, path_);
        switch (reopened.status) {
            case RecordFileIo::ReopenStatus::Same:
                // Every record before was synced: nothing waits on the old one.
                (void)io_->Close(fd_);
                fd_ = reopened.fd;
                break;
            case RecordFileIo::ReopenStatus::Busy:
                // Still our file; its name is checked again at the next record.
                reopenDue_ = true;
                break;
            case RecordFileIo::ReopenStatus::Replaced:
            case RecordFileIo::ReopenStatus::Failed:
                // The file ends through the descriptor still held.
                Fail(reopened.status == RecordFileIo::ReopenStatus::Replaced
                         ? RecordingTexts::kFileReplaced
                         : RecordingTexts::kErrorOpeningFile,
                     false);
                listener_.RecordNotWritten();
                return;
        }
    }
    const auto size = static_cast<int64_t>(record->bytes.size());
    // Without a header job, the first record's size fixes the record size. Offsets then follow:
    // with a 768-byte header and 6144-byte records, record 2 goes at 768 + 2 × 6144 = 13056.
    if (recordBytes_ <= 0) recordBytes_ = size;
    if (!io_->WriteAt(fd_, record->bytes.data(), record->bytes.size(),
                      dataStart_ + written_ * size) ||
        !io_->Sync(fd_)) {
        Fail(RecordingTexts::kErrorWritingFile, true);
        listener_.RecordNotWritten();
        return;
    }
    reopenDue_ = true;
    // Positions start at 0: the value passed is `written_` before it is incremented.
    listener_.RecordWritten(record, written_++);
}

// The file keeps the records written before the failure, and its header
// says how many, when it can still be written.
void RecordWriteQueue::Fail(const char* text, bool cut) {
    // `Finish` clears `fd_`, so every later record takes the no-file path.
    if (fd_ >= 0) Finish(image_, cut);
    fd_ = -1;
    listener_.FileFailed(text);
}

// Every step is tried even after one failed: the count may still get there.
bool RecordWriteQueue::Finish(BdfMainHeader image, bool cut) {
    // With no file, there is nothing to close, and it counts as done. A Close job after `Fail`
    // therefore does not set `closeFailed_`.
    if (fd_ < 0) return true;
    bool done = !cut || io_->Truncate(fd_, dataStart_ + written_ * recordBytes_);
    image.SetRecordCount(written_);
    image_ = image;
    // Each I/O call is on the left of `&&`, so it runs even when `done` is already false.
    done = io_->WriteAt(fd_, image.Data(), BdfMainHeader::kSize, 0) && done;
    done = io_->Sync(fd_) && done;
    done = io_->Close(fd_) && done;
    fd_ = -1;
    return done;
}

}  // namespace ondrix
