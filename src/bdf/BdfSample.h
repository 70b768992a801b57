#pragma once

#include <cstdint>

namespace ondrix {

// One stored sample of a data record: 24 bits, little-endian, two's complement.
inline int32_t BdfSample(const uint8_t* p) {
    const uint32_t raw = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                         (static_cast<uint32_t>(p[2]) << 16);
    return static_cast<int32_t>(raw << 8) >> 8;
}

}  // namespace ondrix
