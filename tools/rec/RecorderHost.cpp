#include "rec/RecorderHost.h"

#include "dsp/DecimationRates.h"
#include "engine/SpeedMode.h"
#include "settings/ui/ChannelLabel.h"

namespace ondrix {

RecorderHost::RecorderHost(int targetRate, bool decimateTrigger, const LabelTable* labels)
    : targetRate_(targetRate), decimateTrigger_(decimateTrigger), labels_(labels) {}

int RecorderHost::ModeRate() const {
    return ModeFromNumber(modeNumber_).rate;
}

int RecorderHost::DataOutputRate() const {
    return DecimationRates::DataRate(ModeRate(), targetRate_);
}

int RecorderHost::StatusOutputRate() const {
    return DecimationRates::StatusRate(ModeRate(), targetRate_, decimateTrigger_);
}

std::string RecorderHost::ChannelLabel(int position) const {
    return ChannelLabelOfSlot(position, labels_);
}

}  // namespace ondrix
