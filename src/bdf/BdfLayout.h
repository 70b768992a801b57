#pragma once

#include <string>
#include <vector>

namespace ondrix {

// One recorded data channel as the header needs it.
struct BdfChannel {
    int channelIndex = 0;  // 0-255 electrodes A1-H32, 256 and above EXG1, EXG2, ...
    std::string label;     // only the first 8 characters, up to a NUL, are used
    int rate = 0;          // Hz, as delivered to the recording side
};

// What a recording's header is built from: the data channels in channel-list
// order (the status channel left out) and the recording settings.
struct BdfLayout {
    std::vector<BdfChannel> channels;
    int statusRate = 0;
    int recordMs = 0;
    bool bdfPlus = false;
    // BDF+ with room for annotations from outside: a larger annotation signal.
    bool extraAnnotations = false;
};

}  // namespace ondrix
