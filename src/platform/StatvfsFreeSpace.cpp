/*
 * Reports the free bytes under a path as statvfs gives them, or nothing if the path is empty or
 * the call fails.
 */
#include "platform/StatvfsFreeSpace.h"

#include <sys/statvfs.h>

#include <limits>

namespace ondrix {

std::optional<int64_t> StatvfsFreeSpace::FreeBytes(const std::string& path) const {
    if (path.empty()) return std::nullopt;
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
    // Blocks are counted in f_frsize units, with f_bsize used if that is 0.
    const auto unit =
        static_cast<unsigned long long>(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
    const auto blocks = static_cast<unsigned long long>(info.f_bavail);
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
    // Clamps instead of overflowing: with 4096-byte units, any count above max/4096 blocks returns
    // INT64_MAX.
    if (unit != 0 && blocks > kMax / unit) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(blocks * unit);
}

}  // namespace ondrix
