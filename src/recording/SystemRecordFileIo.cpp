/*
 * Carries out the record writer's disk operations directly on POSIX descriptors, each reporting
 * success as a bool except Reopen. Reopen opens the path again without following a final link and
 * compares file identities. That tells a replaced file apart from a passing shortage or another
 * failure.
 */
#include "recording/SystemRecordFileIo.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileIo.h"
#include "recording/FileIdentity.h"

namespace ondrix {

bool SystemRecordFileIo::WriteAt(int fd, const void* data, std::size_t size, int64_t offset) {
    return FileIo::WriteFullyAt(fd, data, size, offset);
}

bool SystemRecordFileIo::Truncate(int fd, int64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool SystemRecordFileIo::Sync(int fd) {
    return ::fdatasync(fd) == 0;
}

RecordFileIo::Reopened SystemRecordFileIo::Reopen(int fd, const std::string& path) {
    const int reopened = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (reopened < 0) {
        switch (errno) {
            // O_NOFOLLOW makes a final symbolic link fail with ELOOP, which counts as a replaced
            // file.
            case ELOOP:
                return {-1, ReopenStatus::Replaced};
            case EMFILE:
            case ENFILE:
            case ENOMEM:
            case EINTR:
                // Descriptor or memory shortage and interruption may pass, so they are Busy rather
                // than Failed.
                return {-1, ReopenStatus::Busy};
            default:
                return {-1, ReopenStatus::Failed};
        }
    }
    // The path opens, but a different file behind it counts as replaced; the new descriptor is
    // closed.
    if (!FileIdentity::Of(reopened).Same(FileIdentity::Of(fd))) {
        ::close(reopened);
        return {-1, ReopenStatus::Replaced};
    }
    return {reopened, ReopenStatus::Same};
}

bool SystemRecordFileIo::Close(int fd) {
    // A negative descriptor means nothing is open.
    if (fd < 0) return true;
    // Linux frees the descriptor even when close reports an error: no retry.
    return ::close(fd) == 0 || errno == EINTR;
}

SystemRecordFileIo& SystemRecordFileIo::Instance() {
    static SystemRecordFileIo io;
    return io;
}

}  // namespace ondrix
