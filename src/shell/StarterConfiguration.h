#pragma once

#include <string>

#include "settings/ProfileText.h"

namespace ondrix {

// The configuration a first start begins from, so that Go at once shows
// readable traces of the simulated amplifier: the Mk1 pin channels installed
// (A1 ... H32, what the simulator delivers) with the touchproofs, module A
// switched on, and new views loading "DEFAULT", which shows module A with a
// high-pass against the electrode offsets at a scale the EEG fits.
class StarterConfiguration {
  public:
    static constexpr int kModules = 32;
    static constexpr int kChannelsOn = 32;  // A1 ... A32
    // The simulated EEG spans about +-56 uV outside blinks: one band is 150 uV.
    static constexpr int kScaleMicrovolts = 150;
    static constexpr const char* kHighPass = "0.5 Hz";
    // Recordings go to this folder of the user's documents, made at first start.
    static constexpr const char* kDataFolder = "Ondrix";
    static std::string DataFolder();

    enum class Outcome { Written, Exists, Failed };

    static ProfileText Text();
    // Writes Text() at `path`, making its folders, only when nothing is there
    // yet: an existing file, even empty or unreadable, is never touched.
    static Outcome WriteIfMissing(const std::string& path);
};

}  // namespace ondrix
