#pragma once

// A disk that fails one step: the system's file operations, but the next
// call of a chosen operation reports a failure.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "recording/RecordFileIo.h"
#include "recording/SystemRecordFileIo.h"

namespace ondrix::test {

enum class FileStep { Write, Truncate, Sync, Reopen, Close };

inline const char* StepName(FileStep step) {
    switch (step) {
        case FileStep::Write:
            return "write";
        case FileStep::Truncate:
            return "truncate";
        case FileStep::Sync:
            return "sync";
        case FileStep::Reopen:
            return "reopen";
        case FileStep::Close:
            return "close";
    }
    return "";
}

// Set by the test while the writer is idle; called on the writer thread.
class FailingFileIo : public RecordFileIo {
  public:
    // The next call of `step` fails; a reopen reports `reopen`. A failed
    // write writes nothing; a failed close still frees the descriptor.
    void FailNext(FileStep step, ReopenStatus reopen = ReopenStatus::Failed) {
        std::lock_guard lock(mutex_);
        failing_ = step;
        reopen_ = reopen;
    }

    bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) override {
        return !Take(FileStep::Write) && system_.WriteAt(fd, data, size, offset);
    }
    bool Truncate(int fd, int64_t size) override {
        return !Take(FileStep::Truncate) && system_.Truncate(fd, size);
    }
    bool Sync(int fd) override { return !Take(FileStep::Sync) && system_.Sync(fd); }
    Reopened Reopen(int fd, const std::string& path) override {
        if (Take(FileStep::Reopen)) return {-1, reopen_};
        return system_.Reopen(fd, path);
    }
    bool Close(int fd) override {
        const bool fail = Take(FileStep::Close);
        return system_.Close(fd) && !fail;
    }

  private:
    bool Take(FileStep step) {
        std::lock_guard lock(mutex_);
        if (failing_ != step) return false;
        failing_.reset();
        return true;
    }

    SystemRecordFileIo system_;
    std::mutex mutex_;
    std::optional<FileStep> failing_;
    ReopenStatus reopen_ = ReopenStatus::Failed;
};

}  // namespace ondrix::test
