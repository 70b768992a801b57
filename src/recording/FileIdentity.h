#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace ondrix {

// Which file a descriptor or a name leads to: names can be moved, removed
// or replaced by another file or a link while the file is open.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool known = false;

    // The file open as `fd`; unknown when it cannot be asked.
    static FileIdentity Of(int fd) {
        struct stat info = {};
        if (::fstat(fd, &info) != 0) return {};
        return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), true};
    }
    // The file `path` names itself, a link not followed; unknown when none.
    static FileIdentity OfName(const std::string& path) {
        struct stat info = {};
        if (::lstat(path.c_str(), &info) != 0) return {};
        return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), true};
    }

    // Both known and the same file.
    bool Same(const FileIdentity& other) const {
        return known && other.known && device == other.device && inode == other.inode;
    }
};

}  // namespace ondrix
