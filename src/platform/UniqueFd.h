#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ondrix {

// Owns one file descriptor and closes it when it goes, on every path out of
// a function, unless it was released to a new owner. Close() is for files
// written: a close that fails there may mean the data never reached the disk.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Hands the descriptor on; this one holds none afterwards.
    int Release() { return std::exchange(fd_, -1); }
    // Closes what it holds (unchecked) and takes `fd`.
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false when the close failed (errno says why). Holds none
    // afterwards either way: a descriptor is never closed twice.
    bool Close() {
        if (fd_ < 0) return true;
        return ::close(std::exchange(fd_, -1)) == 0 || errno == EINTR;
    }

  private:
    int fd_ = -1;
};

}  // namespace ondrix
