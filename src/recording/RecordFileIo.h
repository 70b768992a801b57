#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ondrix {

// The disk operations of the record writer, behind an interface so that a
// test can hold a write or a sync while acquisition goes on.
class RecordFileIo {
  public:
    virtual ~RecordFileIo() = default;

    // True when every byte reached the file at `offset`.
    virtual bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) = 0;
    // Cuts the file at `size`.
    virtual bool Truncate(int fd, int64_t size) = 0;
    // The data written so far is on the disk.
    virtual bool Sync(int fd) = 0;
    // Closes `fd` and opens `path` again for writing: the new descriptor,
    // or -1 when the file cannot be opened.
    virtual int Reopen(int fd, const std::string& path) = 0;
    virtual void Close(int fd) = 0;
};

}  // namespace ondrix
