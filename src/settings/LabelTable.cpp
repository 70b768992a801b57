/*
 * Stores each label in a fixed 9-byte, zero-filled slot, so a label with all 8 characters still
 * ends in a zero byte; maxChars_ caps what is stored and what is returned.
 */
#include "settings/LabelTable.h"

#include <algorithm>
#include <cstring>

namespace ondrix {

LabelTable::LabelTable(int maxChars) : maxChars_(std::clamp(maxChars, 0, kFileChars)) {}

std::string_view LabelTable::Label(int slot) const {
    if (slot < 0 || slot >= kSlots) return {};
    const char* text = bytes_.data() + slot * kSlotSize;
    return std::string_view(text, strnlen(text, static_cast<std::size_t>(maxChars_)));
}

void LabelTable::SetLabel(int slot, std::string_view text) {
    if (slot < 0 || slot >= kSlots) return;
    char* target = bytes_.data() + slot * kSlotSize;
    // The whole slot is zeroed first, so no tail of a longer earlier label survives.
    std::fill(target, target + kSlotSize, 0);
    const std::size_t length =
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxChars_));
    std::copy_n(text.data(), length, target);
}

}  // namespace ondrix
