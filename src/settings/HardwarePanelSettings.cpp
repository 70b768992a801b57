#include "settings/HardwarePanelSettings.h"

#include "settings/KeyTable.h"
#include "settings/ProfileText.h"

namespace ondrix {

namespace {

using Panel = HardwarePanelSettings;
constexpr const char* kMain = Panel::kSection;

// In the file's order, each held to what the panel accepts.
constexpr KeyRow<Panel> kKeys[] = {
    {.section = kMain,
     .key = "Touch",
     .field = Field<&Panel::touchproofs>,
     .byDefault = 0,
     .hold = KeyHold::OrDefault(0, 2)},
    {.section = kMain,
     .key = "Modules",
     .field = Field<&Panel::modules>,
     .byDefault = 2,
     .hold = KeyHold::Clamp(0, Panel::kMaxModules)},
    {.section = kMain,
     .key = "TrigDec",
     .field = Field<&Panel::trigDec>,
     .byDefault = 0,
     .hold = KeyHold::OrDefault(0, 2)},
    // The index picks a row of the panel's rate table.
    {.section = kMain,
     .key = "DecIdx",
     .field = Field<&Panel::decIdx>,
     .byDefault = 0,
     .hold = KeyHold::OrDefault(0, Panel::kDecimationChoices - 1)},
};
static_assert(KeyTableIsSound(kKeys));

}  // namespace

void HardwarePanelSettings::Load(const ProfileText& file, LoadNotices* notices) {
    LoadKeys(kKeys, KeyGroup::Settings, file, *this, notices);
}

bool HardwarePanelSettings::Save(ProfileText& file) const {
    return SaveKeys(kKeys, KeyGroup::Settings, file, *this);
}

}  // namespace ondrix
