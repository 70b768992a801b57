#pragma once

#include "engine/HeadlessEngineHost.h"

namespace ondrix {

class LabelTable;

// The engine's host in the recorder: the headless host (mode and flags for
// the progress lines, output rates) with the configuration's channel labels.
class RecorderHost : public HeadlessEngineHost {
  public:
    // targetRate 0 keeps the amplifier's rate; labels may be null.
    RecorderHost(int targetRate, bool decimateTrigger, const LabelTable* labels);

    std::string ChannelLabel(int position) const override;

  private:
    const LabelTable* labels_;
};

}  // namespace ondrix
