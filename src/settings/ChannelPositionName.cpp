/*
 * Formats a position name from a module letter and a 1-based, two-digit electrode number, or Ext
 * and the number for module 8.
 */
#include "settings/ChannelPositionName.h"

#include <cstdio>

namespace ondrix {

namespace {
constexpr char kModuleLetters[] = "ABCDEFGHXabcdefghijklmnopqrstuvw";
constexpr int kExgModule = 8;
}  // namespace

std::string ChannelPositionName(int electrode, int module) {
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

}  // namespace ondrix
