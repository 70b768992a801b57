/*
 * Adapts the headless engine host for the recorder, answering each channel-label query from the
 * label table given at construction.
 */
#include "rec/RecorderHost.h"

#include "settings/ChannelLabel.h"

namespace ondrix {

RecorderHost::RecorderHost(int targetRate, bool decimateTrigger, const LabelTable* labels)
    : HeadlessEngineHost(targetRate, decimateTrigger), labels_(labels) {}

std::string RecorderHost::ChannelLabel(int position) const {
    return ChannelLabelOfSlot(position, labels_);
}

}  // namespace ondrix
