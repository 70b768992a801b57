#pragma once

#include "platform/FreeSpaceSource.h"

namespace ondrix {

// The free space the file system reports through statvfs: the blocks left
// to unprivileged writers, not those kept for the superuser.
class StatvfsFreeSpace : public FreeSpaceSource {
  public:
    std::optional<int64_t> FreeBytes(const std::string& path) const override;
};

}  // namespace ondrix
