#pragma once

#include <memory>
#include <optional>
#include <string>

#include "settings/ChannelStateMap.h"
#include "settings/HardwarePanelSettings.h"
#include "settings/LabelTable.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

struct RecorderOptions;

// Everything a recording run needs from the configuration file, with the
// command line's overrides applied in memory. The file is only read.
struct RecorderSetup {
    // Where the program remembers its configuration file.
    static constexpr const char* kMakerAndName = "Velk\\Ondx";

    ProgramSettings settings;     // AcqAndTrig, MainTimer, BdfPLUS and the rest
    HardwarePanelSettings panel;  // modules, touchproofs, decimation
    ChannelStateMap channelMap{};
    std::unique_ptr<LabelTable> labels;
    std::string libraryPath;
    // Values of the configuration file that had to be changed to be used.
    LoadNotices notices;

    // Loads the configuration as the program does at start (the per-user
    // record, else the default file; or --config) and applies the options.
    // Nothing and a one-line reason when an option does not fit.
    static std::optional<RecorderSetup> Resolve(const RecorderOptions& options, std::string& error);

    // The configuration file the program would use, without creating the
    // per-user record or the default folder.
    static std::string ProgramConfigPath();

    // Rates after the panel's decimation for a mode's rate.
    int TargetRate() const;
};

}  // namespace ondrix
