#include "engine/HeadlessEngineHost.h"

#include "dsp/DecimationRates.h"
#include "engine/SpeedMode.h"
#include "settings/ChannelPositionName.h"

namespace ondrix {

HeadlessEngineHost::HeadlessEngineHost(int targetRate, bool decimateTrigger)
    : targetRate_(targetRate), decimateTrigger_(decimateTrigger) {}

void HeadlessEngineHost::ShowMode(int modeNumber) {
    modeNumber_ = modeNumber;
    if (modeListener_) modeListener_(modeNumber);
}

int HeadlessEngineHost::ModeRate() const {
    return ModeFromNumber(modeNumber_).rate;
}

int HeadlessEngineHost::DataFactor() const {
    return DecimationRates::DataFactor(ModeRate(), targetRate_);
}

int HeadlessEngineHost::StatusFactor() const {
    return DecimationRates::StatusFactor(ModeRate(), targetRate_, decimateTrigger_);
}

int HeadlessEngineHost::DataOutputRate() const {
    return DecimationRates::DataRate(ModeRate(), targetRate_);
}

int HeadlessEngineHost::StatusOutputRate() const {
    return DecimationRates::StatusRate(ModeRate(), targetRate_, decimateTrigger_);
}

// Without a label table every channel goes by its position name.
std::string HeadlessEngineHost::ChannelLabel(int position) const {
    return ChannelPositionName(position % 32, position / 32);
}

}  // namespace ondrix
