#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ondrix {

// Channel labels by channel position: module m electrode e at m * 32 + e,
// EXG input k at 256 + k. Each slot holds at most 7 characters and a zero;
// an empty slot means the channel has no label.
class LabelTable {
  public:
    static constexpr int kSlots = 640;
    static constexpr int kSlotSize = 8;
    static constexpr int kFirstExgSlot = 256;
    static constexpr int kExgSlots = 8;

    void Clear() { bytes_.fill(0); }
    // Empty for a slot outside the table.
    std::string_view Label(int slot) const;
    // Cut to 7 characters; ignored for a slot outside the table.
    void SetLabel(int slot, std::string_view text);

    // The 5120 raw bytes, for copies into headers and files.
    const char* Data() const { return bytes_.data(); }
    char* Data() { return bytes_.data(); }
    static constexpr std::size_t Size() { return kSlots * kSlotSize; }

    bool operator==(const LabelTable&) const = default;

  private:
    std::array<char, kSlots * kSlotSize> bytes_{};
};

}  // namespace ondrix
