#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ondrix {

// The disk operations of the record writer, behind an interface so that a
// test can hold or fail a write, a sync, a reopen or a close.
class RecordFileIo {
  public:
    virtual ~RecordFileIo() = default;

    enum class ReopenStatus {
        Same,      // the name still leads to the file: the new descriptor
        Replaced,  // the name leads to a link or to another file
        Busy,      // no descriptor to spare now (the file itself is fine)
        Failed,    // the file cannot be opened (gone from its folder, say)
    };
    struct Reopened {
        int fd = -1;  // only with Same
        ReopenStatus status = ReopenStatus::Failed;
    };

    // True when every byte reached the file at `offset`.
    virtual bool WriteAt(int fd, const void* data, std::size_t size, int64_t offset) = 0;
    // Cuts the file at `size`.
    virtual bool Truncate(int fd, int64_t size) = 0;
    // The data written so far is on the disk.
    virtual bool Sync(int fd) = 0;
    // Opens `path` again for writing, without following a link, and checks
    // that it is still the file open as `fd`, which stays open either way.
    virtual Reopened Reopen(int fd, const std::string& path) = 0;
    // False when the system reports that written data may be lost.
    virtual bool Close(int fd) = 0;
};

}  // namespace ondrix
