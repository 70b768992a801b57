#include "settings/HardwarePanelSettings.h"

#include "settings/ProfileText.h"

namespace ondrix {

void HardwarePanelSettings::Load(const ProfileText& file, LoadNotices* notices) {
    touchproofs = ReadHeldInt(file, kSection, "Touch", 0, 0, 2, OutOfRange::UseDefault, notices);
    modules = ReadHeldInt(file, kSection, "Modules", 2, 0, kMaxModules, OutOfRange::Clamp, notices);
    trigDec = ReadHeldInt(file, kSection, "TrigDec", 0, 0, 2, OutOfRange::UseDefault, notices);
    // The index picks a row of the panel's rate table.
    decIdx = ReadHeldInt(file, kSection, "DecIdx", 0, 0, kDecimationChoices - 1,
                         OutOfRange::UseDefault, notices);
}

bool HardwarePanelSettings::Save(ProfileText& file) const {
    bool written = file.WriteInt(kSection, "Touch", touchproofs);
    written = file.WriteInt(kSection, "Modules", modules) && written;
    written = file.WriteInt(kSection, "TrigDec", trigDec) && written;
    written = file.WriteInt(kSection, "DecIdx", decIdx) && written;
    return written;
}

}  // namespace ondrix
