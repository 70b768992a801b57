#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/BipolarPair.h"
#include "settings/ChannelStateMap.h"
#include "views/ViewRect.h"

namespace ondrix {

// One view's settings, as its control panel holds them. The values are those
// of a newly constructed view.
struct ViewSettings {
    double scale = 20.0;
    int scaleUnit = 1;  // 1 uV, 1000 mV
    int scaleCounts = 640;
    double bpScale = 100.0;
    int bpScaleUnit = 1;
    int bpScaleCounts = 3200;
    int lowPass = 0;
    int highPass = 0;
    bool showTrigger = true;
    bool showBipolar = false;
    bool saveOnClose = false;
    std::string name;
    int timerMs = 20;
    int lengthSec = 8;
    bool scrolling = false;
    std::array<uint8_t, kChannelPositions> displayMap{};
    std::array<uint8_t, kChannelPositions> referenceMap{};
    std::vector<BipolarPair> pairs;
    bool docked = true;
    ViewRect dockedRect;
    ViewRect floatingRect;
};

}  // namespace ondrix
