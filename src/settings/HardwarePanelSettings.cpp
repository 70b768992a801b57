#include "settings/HardwarePanelSettings.h"

#include "settings/ProfileText.h"

namespace ondrix {

namespace {

int32_t ZeroOutside(int32_t value, int32_t low, int32_t high) {
    return (value < low || value > high) ? 0 : value;
}

}  // namespace

void HardwarePanelSettings::Load(const ProfileText& file) {
    touchproofs = ZeroOutside(file.ReadInt(kSection, "Touch", 0), 0, 2);
    modules = file.ReadInt(kSection, "Modules", 2);
    trigDec = ZeroOutside(file.ReadInt(kSection, "TrigDec", 0), 0, 2);
    // The index picks a row of the panel's rate table.
    decIdx = ZeroOutside(file.ReadInt(kSection, "DecIdx", 0), 0, kDecimationChoices - 1);
}

bool HardwarePanelSettings::Save(ProfileText& file) const {
    bool written = file.WriteInt(kSection, "Touch", touchproofs);
    written = file.WriteInt(kSection, "Modules", modules) && written;
    written = file.WriteInt(kSection, "TrigDec", trigDec) && written;
    written = file.WriteInt(kSection, "DecIdx", decIdx) && written;
    return written;
}

}  // namespace ondrix
