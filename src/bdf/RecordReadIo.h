#pragma once

#include <cstddef>
#include <cstdint>

namespace ondrix {

// The disk read of a record reader, behind an interface so that a test can
// hold a read while acquisition goes on.
class RecordReadIo {
  public:
    virtual ~RecordReadIo() = default;

    // Bytes read at `offset`: fewer than `size` only at the end of the
    // file; -1 on an error.
    virtual int64_t ReadAt(int fd, void* data, std::size_t size, int64_t offset) = 0;

    // The system's reads.
    static RecordReadIo& System();
};

}  // namespace ondrix
