#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ondrix {

// How much more the disk holding a file takes. The window and the recorder
// ask the system's; tests give their own amounts.
class FreeSpaceSource {
  public:
    virtual ~FreeSpaceSource() = default;
    // Bytes an ordinary user may still write on the disk holding `path`;
    // empty when that cannot be told.
    virtual std::optional<int64_t> FreeBytes(const std::string& path) const = 0;
};

}  // namespace ondrix
