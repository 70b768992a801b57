#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ondrix {

// Channel labels by channel position: module m electrode e at m * 32 + e,
// EXG input k at 256 + k. An empty slot means the channel has no label.
// The configuration's slots hold 7 characters; a file opened for review keeps
// its full 8-character labels, so two labels differing only in the eighth
// character stay apart.
class LabelTable {
  public:
    static constexpr int kSlots = 640;
    static constexpr int kFirstExgSlot = 256;
    static constexpr int kExgSlots = 8;
    static constexpr int kSettingsChars = 7;
    static constexpr int kFileChars = 8;

    explicit LabelTable(int maxChars = kSettingsChars);

    void Clear() { bytes_.fill(0); }
    // Empty for a slot outside the table.
    std::string_view Label(int slot) const;
    // Cut to the table's length; ignored for a slot outside the table.
    void SetLabel(int slot, std::string_view text);
    int MaxChars() const { return maxChars_; }

    bool operator==(const LabelTable&) const = default;

  private:
    static constexpr int kSlotSize = kFileChars + 1;

    int maxChars_;
    std::array<char, kSlots * kSlotSize> bytes_{};
};

}  // namespace ondrix
