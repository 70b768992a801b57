#pragma once

#include <cstddef>
#include <cstdint>

namespace ondrix {

// Positional reads and writes on a POSIX descriptor that carry on after an
// interrupted call or a short count, so callers see one whole transfer.
class FileIo {
  public:
    // Bytes read: fewer than `size` only at the end of the file; -1 on an error.
    static int64_t ReadFullyAt(int fd, void* data, std::size_t size, int64_t offset);

    // True when every byte reached the file.
    static bool WriteFullyAt(int fd, const void* data, std::size_t size, int64_t offset);
};

}  // namespace ondrix
