/*
 * Repeats pread and pwrite at an advancing offset until the whole range is moved. Interrupted
 * calls are retried, and short counts continue from where they stopped.
 */
#include "platform/FileIo.h"

#include <unistd.h>

#include <cerrno>

namespace ondrix {

int64_t FileIo::ReadFullyAt(int fd, void* data, std::size_t size, int64_t offset) {
    auto* at = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, at + done, size - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            // EINTR means the call was interrupted before any transfer, so it is retried at the
            // same position.
            if (errno == EINTR) continue;
            // An error after a partial read returns -1, and the bytes already read are not
            // reported.
            return -1;
        }
        // A zero count means end of file. The loop stops and returns the short total, so 100 bytes
        // asked for with 40 left gives 40.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int64_t>(done);
}

bool FileIo::WriteFullyAt(int fd, const void* data, std::size_t size, int64_t offset) {
    const auto* at = static_cast<const uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd, at + done, size - done,
                                         static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (written < 0) {
            // EINTR is retried. Any other error returns false, and some bytes may already have
            // been written.
            if (errno == EINTR) continue;
            return false;
        }
        // Nothing written and no error: retrying would spin forever.
        if (written == 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace ondrix
