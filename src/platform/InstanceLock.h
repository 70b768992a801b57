#pragma once

#include <string>

#include "platform/UniqueFd.h"

namespace ondrix {

// A system-wide "first instance" lock: an advisory flock on a file named
// after the lock name, in the user's runtime folder. The lock is held until
// this object is destroyed or the process ends, so a crash releases it.
class InstanceLock {
  public:
    static constexpr const char* kProgramLockName =
        "Global\\Ondx-87F914F8-81FD-4fcc-B401-31E59913BCC3";

    // folder empty: $XDG_RUNTIME_DIR, else /tmp/ondrix-<uid>.
    explicit InstanceLock(std::string name = kProgramLockName, std::string folder = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process holds the lock (it is the first instance).
    bool Acquire();
    bool Held() const { return fd_.Valid(); }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    std::string privateFolder_;  // made by us under /tmp when there is no runtime folder
    UniqueFd fd_;
};

}  // namespace ondrix
