#pragma once

#include <string_view>

#include "views/ViewSettings.h"

namespace ondrix {

class ProfileText;

// A view's section of the configuration file ("Osc 1", "Snap 2", "DEFAULT").
class ViewSettingsStore {
  public:
    static constexpr const char* kDefaultSection = "DEFAULT";

    enum class Kind { Oscilloscope, Snapshot };

    // The scalar keys, and with `full` also the maps, the pairs and the
    // placement. A missing map, pair or rectangle stops loading there: what
    // was read is kept and false is returned.
    static bool Load(const ProfileText& file, std::string_view section, Kind kind, bool full,
                     ViewSettings& settings);
    // Every key in its order; false when a value is refused.
    static bool Save(ProfileText& file, std::string_view section, Kind kind,
                     const ViewSettings& settings);
};

}  // namespace ondrix
