#pragma once

#include "recording/RecordFileIo.h"

namespace ondrix {

// The record writer's disk operations on POSIX descriptors.
class SystemRecordFileIo : public RecordFileIo {
  public:
    bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) override;
    bool Truncate(int fd, int64_t size) override;
    bool Sync(int fd) override;
    Reopened Reopen(int fd, const std::string& path) override;
    bool Close(int fd) override;

    // The one every file uses unless it is given another.
    static SystemRecordFileIo& Instance();
};

}  // namespace ondrix
