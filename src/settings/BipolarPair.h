#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Utf8Text.h"

namespace ondrix {

// A bipolar derivation, stored as one 48-byte block: the trace is first - second.
struct BipolarPair {
    static constexpr std::size_t kNameSize = 40;

    int32_t first = -1;
    int32_t second = -1;
    char name[kNameSize] = {};

    std::string Name() const { return std::string(name, strnlen(name, kNameSize)); }
    // Keeps at most `limit` bytes of whole characters (and always the
    // terminating zero).
    void SetName(std::string_view text, std::size_t limit = kNameSize - 1) {
        std::memset(name, 0, kNameSize);
        const std::string_view kept = Utf8Text::WholePrefix(text, std::min(limit, kNameSize - 1));
        std::memcpy(name, kept.data(), kept.size());
    }
    bool operator==(const BipolarPair& other) const {
        return first == other.first && second == other.second && Name() == other.Name();
    }
};

static_assert(sizeof(BipolarPair) == 48);

}  // namespace ondrix
