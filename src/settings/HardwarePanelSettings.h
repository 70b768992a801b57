#pragma once

#include <cstdint>

namespace ondrix {

class ProfileText;

// The hardware panel's keys in section "Main". The start values are those
// the panel uses when program settings are not loaded.
struct HardwarePanelSettings {
    static constexpr const char* kSection = "Main";
    static constexpr int kDecimationChoices = 6;

    int32_t touchproofs = 0;
    int32_t modules = 2;
    int32_t trigDec = 1;
    int32_t decIdx = 0;

    void Load(const ProfileText& file);
    bool Save(ProfileText& file) const;

    bool operator==(const HardwarePanelSettings&) const = default;
};

}  // namespace ondrix
