/*
 * Replaces a file's contents by writing a uniquely named temporary file beside it and renaming it
 * over the target. Begin follows symlinks to the real target, refuses non-regular files, creates
 * the temporary and copies the old mode and owner. Commit syncs, closes and renames, then syncs
 * the folder. Abandon, also run by the destructor, closes and removes the temporary. Replace
 * chains Begin, one full write and Commit.
 */
#include "settings/FileReplacer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/FileIo.h"

namespace ondrix {

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
// Names already taken are skipped up to this many times.
constexpr int kNameAttempts = 100;

// Shared by all threads, so names from one process differ.
std::atomic<unsigned> nameCounter{0};

}  // namespace

int FileReplacer::CreateTemporary(const std::string& target, std::string& tempPath, bool hidden) {
    const std::filesystem::path path(target);
    // With hidden set, /dir/cfg becomes /dir/.cfg, and names become for example
    // /dir/.cfg.<pid>.<n>.tmp.
    const std::string stem =
        (hidden ? path.parent_path() / ("." + path.filename().string()) : path).string();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        tempPath = stem + "." + std::to_string(::getpid()) + "." +
                   std::to_string(nameCounter.fetch_add(1)) + ".tmp";
        // 0666 under the umask, as a newly created file would get.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than an existing name ends the search, returning -1 with errno set.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool FileReplacer::SyncFolder(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    // errno is saved across close so the caller sees fsync's error.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

std::string FileReplacer::WriteTarget(const std::string& path) {
    std::filesystem::path current(path);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(current, error)) return current.string();
        const std::filesystem::path next = std::filesystem::read_symlink(current, error);
        if (error) return current.string();
        // A relative link is read against the link's own folder.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    // After 40 links, the last path reached is used as is.
    return current.string();
}

FileReplacer::Pending::~Pending() {
    Abandon();
}

// The moved-from object gets -1, so its destructor leaves the temporary alone.
FileReplacer::Pending::Pending(Pending&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      tempPath_(std::move(other.tempPath_)),
      target_(std::move(other.target_)) {}

FileReplacer::Pending& FileReplacer::Pending::operator=(Pending&& other) noexcept {
    if (this != &other) {
        // This object's own temporary is dropped before it takes the other's.
        Abandon();
        fd_ = std::exchange(other.fd_, -1);
        tempPath_ = std::move(other.tempPath_);
        target_ = std::move(other.target_);
    }
    return *this;
}

void FileReplacer::Pending::Abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(tempPath_.c_str());
    fd_ = -1;
}

bool FileReplacer::Pending::Commit() {
    if (fd_ < 0) return false;
    bool ok = ::fsync(fd_) == 0;
    // Close runs even when fsync failed, and both must succeed before the rename.
    ok = (::close(std::exchange(fd_, -1)) == 0) && ok;
    ok = ok && ::rename(tempPath_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath_.c_str());
        return false;
    }
    // The data is safe either way; this makes the rename itself durable.
    SyncFolder(target_);
    return true;
}

FileReplacer::Pending FileReplacer::Begin(const std::string& path) {
    Pending pending;
    pending.target_ = WriteTarget(path);
    struct stat old {};
    const bool exists = ::stat(pending.target_.c_str(), &old) == 0;
    // A directory or device at the target gives a Pending that is not open; so does a stat failure
    // other than absence.
    if (exists && !S_ISREG(old.st_mode)) return pending;
    if (!exists && errno != ENOENT) return pending;

    const int fd = CreateTemporary(pending.target_, pending.tempPath_);
    if (fd < 0) return pending;
    pending.fd_ = fd;
    if (exists) {
        // The old file's permission bits are carried over; if that fails, the temporary is
        // removed.
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            pending.Abandon();
            return pending;
        }
        // Only a privileged writer can hand the file back; others own it already.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
    }
    return pending;
}

bool FileReplacer::Replace(const std::string& path, std::string_view data) {
    Pending pending = Begin(path);
    if (!pending.IsOpen()) return false;
    // On a failed write, the destructor abandons the temporary.
    if (!FileIo::WriteFullyAt(pending.Descriptor(), data.data(), data.size(), 0)) return false;
    return pending.Commit();
}

}  // namespace ondrix
