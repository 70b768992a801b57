#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ondrix {

namespace {

std::string SafeFileName(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!keep) c = '_';
    }
    return out;
}

// A folder under /tmp can be made by anyone: use it only when it is a real
// folder of our own, never one someone else made or a link planted there.
bool PrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

InstanceLock::InstanceLock(std::string name, std::string folder) {
    if (folder.empty()) {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
            folder = runtime;
        } else {
            folder = "/tmp/ondrix-" + std::to_string(getuid());
            privateFolder_ = folder;
        }
    }
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    path_ = folder + "/" + SafeFileName(name) + ".lock";
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::Acquire() {
    if (fd_.Valid()) return true;
    if (!privateFolder_.empty() && !PrivateFolder(privateFolder_)) return false;
    UniqueFd fd(open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return false;
    fd_ = std::move(fd);
    return true;
}

}  // namespace ondrix
