/*
 * Forwards offset classing and offset colouring to the settings singleton, so callers need no
 * settings object.
 */
#include "settings/OffsetClass.h"

#include "settings/ProgramSettings.h"

namespace ondrix {

int OffsetClass(int offsetMv) {
    return ProgramSettings::Instance().OffsetClass(offsetMv);
}

uint32_t OffsetColor(int state) {
    return ProgramSettings::Instance().OffsetColor(state);
}

}  // namespace ondrix
