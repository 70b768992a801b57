#include "settings/OffsetClass.h"

namespace ondrix {

// Default thresholds and colours until the configuration file feeds them.
int OffsetClass(int offsetMv) {
    static constexpr int kThresholds[4] = {30, 80, 150, 200};
    for (int i = 0; i < 4; ++i) {
        if (offsetMv < kThresholds[i]) return i;
    }
    return 4;
}

uint32_t OffsetColor(int state) {
    (void)state;
    return 0;
}

}  // namespace ondrix
