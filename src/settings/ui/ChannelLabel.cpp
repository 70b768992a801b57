/*
 * Names a channel by its label from the table, cut to seven characters. Without a label, it builds
 * a name from the module letter and the one-based electrode number.
 */
#include "settings/ui/ChannelLabel.h"

#include <cstdio>

#include "settings/LabelTable.h"

namespace ondrix {

namespace {
constexpr char kModuleLetters[] = "ABCDEFGHXabcdefghijklmnopqrstuvw";
constexpr int kExgModule = 8;
constexpr std::size_t kMaxLabel = 7;
}  // namespace

std::string ChannelLabel(int electrode, int module, const LabelTable* labels) {
    // Module 8 maps onto the slots from LabelTable::kFirstExgSlot on; every other module takes 32
    // slots, so module 2, electrode 4 is slot 68.
    const int slot =
        module == kExgModule ? LabelTable::kFirstExgSlot + electrode : module * 32 + electrode;
    if (labels != nullptr) {
        const std::string_view label = labels->Label(slot);
        if (!label.empty()) return std::string(label.substr(0, kMaxLabel));
    }
    char text[16];
    if (module == kExgModule) {
        std::snprintf(text, sizeof text, "Ext%d", electrode + 1);
    } else if (module >= 0 && module < static_cast<int>(sizeof kModuleLetters) - 1) {
        std::snprintf(text, sizeof text, "%c%02d", kModuleLetters[module], electrode + 1);
    } else {
        return {};
    }
    return text;
}

std::string ChannelLabelOfSlot(int slot, const LabelTable* labels) {
    // Slot 69 gives module 2, electrode 5, named "C06".
    return ChannelLabel(slot % 32, slot / 32, labels);
}

}  // namespace ondrix
