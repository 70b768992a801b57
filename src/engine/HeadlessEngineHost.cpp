/*
 * Stores the shown mode, then calls the listener when one is set.
 */
#include "engine/HeadlessEngineHost.h"

namespace ondrix {

void HeadlessEngineHost::ShowMode(int modeNumber) {
    modeNumber_ = modeNumber;
    if (modeListener_) modeListener_(modeNumber);
}

}  // namespace ondrix
