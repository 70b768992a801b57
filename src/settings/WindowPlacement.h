#pragma once

#include <cstdint>

namespace ondrix {

// The main window's placement as stored under "WindowPlacement": eleven
// 32-bit little-endian words, 44 bytes.
struct WindowPlacement {
    static constexpr uint32_t kSize = 44;

    uint32_t length = kSize;
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    int32_t minX = 0, minY = 0;
    int32_t maxX = 0, maxY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const WindowPlacement&) const = default;
};

static_assert(sizeof(WindowPlacement) == WindowPlacement::kSize);

}  // namespace ondrix
