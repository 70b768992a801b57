/*
 * Names a channel by its table label when that label is not empty, cut to 7 bytes of whole
 * characters; otherwise by its position name.
 */
#include "settings/ChannelLabel.h"

#include <cstddef>

#include "platform/Utf8Text.h"
#include "settings/ChannelPositionName.h"
#include "settings/LabelTable.h"

namespace ondrix {

namespace {
constexpr int kExgModule = 8;
constexpr std::size_t kMaxLabel = 7;
}  // namespace

std::string ChannelLabel(int electrode, int module, const LabelTable* labels) {
    // Module 2, electrode 5 is slot 69; EXG inputs start at kFirstExgSlot.
    const int slot =
        module == kExgModule ? LabelTable::kFirstExgSlot + electrode : module * 32 + electrode;
    if (labels != nullptr) {
        const std::string_view label = labels->Label(slot);
        if (!label.empty()) return std::string(Utf8Text::WholePrefix(label, kMaxLabel));
    }
    return ChannelPositionName(electrode, module);
}

std::string ChannelLabelOfSlot(int slot, const LabelTable* labels) {
    // The inverse for 32-slot modules: slot 69 is module 2, electrode 5.
    return ChannelLabel(slot % 32, slot / 32, labels);
}

}  // namespace ondrix
