#pragma once

#include <algorithm>
#include <cstdint>

#include "settings/HeldValue.h"

namespace ondrix {

class ProfileText;

// The hardware panel's keys in section "Main". The start values are those
// the panel uses when program settings are not loaded.
struct HardwarePanelSettings {
    static constexpr const char* kSection = "Main";
    static constexpr int kDecimationChoices = 6;
    static constexpr int kChannelsPerModule = 8;
    static constexpr int kExtraInputs = 8;
    // The panel's spin range.
    static constexpr int kMaxModules = 76;

    int32_t touchproofs = 0;
    int32_t modules = 2;
    int32_t trigDec = 1;
    int32_t decIdx = 0;

    int PinLimit() const { return modules * kChannelsPerModule; }
    int ExtraLimit() const { return touchproofs != 0 ? kExtraInputs : 0; }
    // The channels the engine uses: what the amplifier delivers, within what
    // is installed.
    int UsedPins(int delivered) const { return std::max(std::min(delivered, PinLimit()), 0); }
    int UsedExtras(int delivered) const { return std::min(delivered, ExtraLimit()); }

    // Each key held to what the panel accepts; what changed goes to `notices`.
    void Load(const ProfileText& file, LoadNotices* notices = nullptr);
    bool Save(ProfileText& file) const;

    bool operator==(const HardwarePanelSettings&) const = default;
};

}  // namespace ondrix
