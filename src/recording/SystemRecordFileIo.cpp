#include "recording/SystemRecordFileIo.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/FileIo.h"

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

int SystemRecordFileIo::Reopen(int fd, const std::string& path) {
    if (fd >= 0) ::close(fd);
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

void SystemRecordFileIo::Close(int fd) {
    if (fd >= 0) ::close(fd);
}

SystemRecordFileIo& SystemRecordFileIo::Instance() {
    static SystemRecordFileIo io;
    return io;
}

}  // namespace ondrix
