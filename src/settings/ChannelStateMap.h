#pragma once

#include <array>
#include <cstdint>

namespace ondrix {

// One state byte per channel position (numbered like the LabelTable):
// 0 off, 255 on without data, 1 ... 5 the offset class + 1.
inline constexpr int kChannelPositions = 640;
inline constexpr uint8_t kChannelOff = 0;
inline constexpr uint8_t kChannelOnNoData = 255;

using ChannelStateMap = std::array<uint8_t, kChannelPositions>;

}  // namespace ondrix
