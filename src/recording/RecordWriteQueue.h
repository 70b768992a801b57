#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bdf/BdfHeader.h"
#include "bdf/BdfMainHeader.h"
#include "recording/CompletedRecord.h"

namespace ondrix {

class RecordFileIo;

// The disk side of a recording file: completed records and header images
// wait here, bounded in bytes, and a thread of its own writes them in order.
// Pushing never waits for the disk, so the recording thread may push under
// the engine's locks; the writer takes none of them.
//
// A record counts once it is on disk: the listener hears of it then. Before
// each record but the first, the file is opened again by its name, so that a
// file moved, removed or replaced in its folder is noticed; the descriptor
// held until then still ends that file with its count.
class RecordWriteQueue {
  public:
    // Told on the writer thread, which holds no lock of the queue meanwhile.
    class Listener {
      public:
        virtual ~Listener() = default;
        // `record` is on disk as record `position` of the file.
        virtual void RecordWritten(const SharedRecord& record, int64_t position) = 0;
        // A record, or its place in the order, that is not in the file.
        virtual void RecordNotWritten() = 0;
        // The file could not be written or reopened: the writer has closed
        // it with the records written before (and their count in the
        // header, when it could still write).
        virtual void FileFailed(const char* text) = 0;
    };

    RecordWriteQueue(Listener& listener, RecordFileIo& io);
    // Writes what is queued, then ends the thread.
    ~RecordWriteQueue();
    RecordWriteQueue(const RecordWriteQueue&) = delete;
    RecordWriteQueue& operator=(const RecordWriteQueue&) = delete;

    // Only while idle (no file being written).
    void SetIo(RecordFileIo& io);

    // Writes go to `fd` (open for reading and writing at `path`) from now
    // on; `image` is the main header rewritten after a failure. Records
    // wait while they hold at most `boundBytes`. Call it idle.
    void Open(int fd, const std::string& path, const BdfMainHeader& image, int64_t boundBytes);

    // The Push calls: any thread (the recording thread under the BdfFile
    // lock, the window's thread at set-up and close); each takes mutex_ alone
    // and never waits for the disk.
    // The whole header at offset 0; records follow it.
    void PushHeader(std::shared_ptr<const BdfHeader> header);
    // The 256-byte main header at offset 0.
    void PushMainHeader(const BdfMainHeader& image);
    // False, and nothing queued, when the record does not fit within the
    // bound; an empty queue takes any record.
    bool PushRecord(SharedRecord record);
    // The place of a record not written, so that the listener hears of
    // every record in order.
    void PushNotWritten();
    // After everything before it: the record count into `image`, written as
    // the main header, and the file closed. `cut` also cuts the file after
    // its last record.
    void PushClose(const BdfMainHeader& image, bool cut);
    // True once when a close since Open() could not make sure that the
    // header and count are on the disk. Any thread, after WaitUntilWritten().
    bool TakeCloseFailed();

    // Records pushed and not yet written or given up. Any thread.
    int64_t QueuedRecords() const;
    // Any thread but the writer's, holding no lock that the recording thread
    // takes (the engine's data lock, the BdfFile lock): waits until everything
    // pushed is done; meanwhile `progress` is called
    // every `period` with the records still queued.
    void WaitUntilWritten(std::chrono::milliseconds period = std::chrono::milliseconds(0),
                          const std::function<void(int64_t)>& progress = {});

  private:
    struct Job {
        enum class Kind { Header, MainHeader, Record, NotWritten, Close };
        Kind kind = Kind::Record;
        SharedRecord record;
        std::shared_ptr<const BdfHeader> header;
        BdfMainHeader image;
        bool cut = false;
    };

    // False, and nothing queued, for a record beyond the bound.
    bool Push(Job job);
    // Starts the thread at the first use; the caller holds mutex_.
    void StartLocked();
    void Loop();
    void Run(Job& job);
    void WriteRecord(const SharedRecord& record);
    void Fail(const char* text, bool cut);
    // False when a step of the close failed.
    bool Finish(BdfMainHeader image, bool cut);
    int64_t Size(const Job& job) const;

    Listener& listener_;
    RecordFileIo* io_;

    // Guards jobs_ and the fields below it up to thread_.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;  // a job taken from jobs_ is running
    bool quit_ = false;
    bool closeFailed_ = false;
    int64_t queuedBytes_ = 0;
    int64_t queuedRecords_ = 0;
    int64_t boundBytes_ = 0;
    std::thread thread_;

    // The writer thread's own: the file and what it holds.
    int fd_ = -1;
    std::string path_;
    BdfMainHeader image_;
    int64_t dataStart_ = 0;
    int64_t recordBytes_ = 0;
    int64_t written_ = 0;
    bool reopenDue_ = false;
};

}  // namespace ondrix
