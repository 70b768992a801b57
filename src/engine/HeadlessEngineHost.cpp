#include "engine/HeadlessEngineHost.h"

#include <cstdio>

namespace ondrix {

HeadlessEngineHost::HeadlessEngineHost(int targetRate, bool decimateTrigger)
    : targetRate_(targetRate), decimateTrigger_(decimateTrigger) {}

void HeadlessEngineHost::ShowMode(int modeNumber) {
    modeNumber_ = modeNumber;
    if (modeListener_) modeListener_(modeNumber);
}

int HeadlessEngineHost::DataFactor() const {
    if (targetRate_ <= 0) return 1;
    const int factor = ModeRate() / targetRate_;
    return factor >= 2 ? factor : 1;
}

int HeadlessEngineHost::StatusFactor() const {
    return decimateTrigger_ ? DataFactor() : 1;
}

int HeadlessEngineHost::DataOutputRate() const {
    return targetRate_ != 0 ? targetRate_ : ModeRate();
}

int HeadlessEngineHost::StatusOutputRate() const {
    return decimateTrigger_ ? DataOutputRate() : ModeRate();
}

// Without a label table every channel goes by its position name.
std::string HeadlessEngineHost::ChannelLabel(int position) const {
    static constexpr char kModuleLetters[] = "ABCDEFGHXabcdefghijklmnopqrstuvw";
    const int electrode = position % 32;
    const int module = position / 32;
    char text[16];
    if (module == 8) {
        std::snprintf(text, sizeof text, "Ext%d", electrode + 1);
    } else if (module >= 0 && module < static_cast<int>(sizeof kModuleLetters) - 1) {
        std::snprintf(text, sizeof text, "%c%02d", kModuleLetters[module], electrode + 1);
    } else {
        return {};
    }
    return text;
}

}  // namespace ondrix
