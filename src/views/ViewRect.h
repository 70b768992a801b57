#pragma once

#include <cstdint>

namespace ondrix {

// A window rectangle as stored in "rcIn" and "rcOut": left, top, right, bottom.
struct ViewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const ViewRect&) const = default;
};

static_assert(sizeof(ViewRect) == 16);

}  // namespace ondrix
