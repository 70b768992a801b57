#include "engine/FilterDecimationStep.h"

#include <stdexcept>

#include "dsp/DecimationFilter.h"

namespace ondrix {

bool FilterDecimationStep::BeginChannel(int listIndex, bool isStatusChannel) {
    if (!filter_.Active()) return false;
    try {
        filter_.BeginChannel(listIndex, isStatusChannel);
    } catch (const std::out_of_range&) {
        // A list rebuilt after the design (it is designed again at the next
        // Go): its extra entries have no history, so they pass unchanged
        // rather than ending the cycle on the timer thread.
        return false;
    }
    return true;
}

bool FilterDecimationStep::Feed(int32_t value, int32_t* out) {
    return filter_.Feed(value, *out);
}

void FilterDecimationStep::EndPass() {
    filter_.EndCycle();
}

}  // namespace ondrix
