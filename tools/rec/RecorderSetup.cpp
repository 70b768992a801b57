/*
 * Builds a recording run's settings by loading the configuration the way the program does at
 * start, then overlaying command-line options in memory. Resolve picks the file: a --config path
 * must be readable, otherwise the stored or default path is used. It loads the settings, program
 * state and hardware panel, collects the load notices, and then applies the panel, channel,
 * acquisition and stream overrides. Any override that fails returns no setup and leaves a one-line
 * reason in error.
 */
#include "rec/RecorderSetup.h"

#include <filesystem>
#include <fstream>

#include "dsp/DecimationRates.h"
#include "engine/AmplifierDriver.h"
#include "engine/GateState.h"
#include "rec/ChannelSelection.h"
#include "rec/RecorderOptions.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/SettingsRegistry.h"
#include "settings/UserFolders.h"

namespace ondrix {

namespace {

// Finds a target rate in Hz by linear search over the decimation choices; the first match wins,
// and a rate matching no choice falls back to index 0.
int DecimationIndex(int targetRate) {
    for (int i = 0; i < HardwarePanelSettings::kDecimationChoices; ++i) {
        if (DecimationRates::TargetRate(i) == targetRate) return i;
    }
    return 0;
}

// The trigger and gate options, stored the way the settings page stores
// its values: pre + post = record length, and each input in one role only.
bool ApplyAcquisition(const RecorderOptions& o, AcqAndTrigSettings& acq, std::string& error) {
    // The window starts from the file's values, so each option changes only its own part before
    // all three fields are written back together.
    TriggerWindow window{acq.FrameLen, acq.PreTrig, acq.PostTrig};
    if (o.recordMs) window.SetRecordLength(*o.recordMs);
    if (o.pretriggerMs) {
        // The allowed pre-trigger range depends on the record length, so it is taken after any new
        // length from --record-ms has been set.
        const AcqFieldRange range = AcqFieldLimits(AcqField::PreTrigger, window.recordLength);
        if (*o.pretriggerMs < range.min || *o.pretriggerMs > range.max) {
            error = "--pretrigger-ms must lie within the record length of " +
                    std::to_string(window.recordLength) + " ms";
            return false;
        }
        window.SetPreTrigger(*o.pretriggerMs);
    }
    acq.FrameLen = window.recordLength;
    acq.PreTrig = window.preTrigger;
    acq.PostTrig = window.postTrigger;

    if (o.triggered) acq.AcqMode = GateState::kTriggered;
    if (o.idleMs) acq.TrigIdleTime = *o.idleMs;
    if (o.triggerRising) acq.TrigLoHi = *o.triggerRising;
    if (o.triggerFalling) acq.TrigHiLo = *o.triggerFalling;
    // Gate K writes Gate K's High and Low masks, so K must be 0, 1 or 2 to index these three-entry
    // arrays.
    uint16_t* const highs[] = {&acq.Gate0Hi, &acq.Gate1Hi, &acq.Gate2Hi};
    uint16_t* const lows[] = {&acq.Gate0Lo, &acq.Gate1Lo, &acq.Gate2Lo};
    for (const GateOption& gate : o.gates) {
        *highs[gate.gate] = gate.high;
        *lows[gate.gate] = gate.low;
    }
    int32_t* const ands[] = {&acq.And0, &acq.And1, &acq.And2};
    // A listed gate gets its And flag set to 1; listing it twice changes nothing, and unlisted
    // gates keep the file's value.
    for (const int k : o.andGates) *ands[k] = 1;
    const bool masksGiven =
        o.triggerRising || o.triggerFalling || !o.gates.empty() || !o.andGates.empty();
    // ApplyRoles runs only when a mask option was given, so masks loaded from the file stay
    // untouched otherwise.
    if (masksGiven) acq.ApplyRoles();
    return true;
}

}  // namespace

// A stored path is returned as it is, with no existence check.
std::string RecorderSetup::ProgramConfigPath() {
    const SettingsRegistry registry(kMakerAndName);
    if (const auto stored = registry.ReadConfigPath()) return *stored;
    return (std::filesystem::path(UserFolders::Documents()) / ProgramSettings::kFolderName /
            ProgramSettings::kDefaultFileName)
        .string();
}

// Reads panel.decIdx, so after Resolve it reflects any --decimate override.
int RecorderSetup::TargetRate() const {
    return DecimationRates::TargetRate(panel.decIdx);
}

std::optional<RecorderSetup> RecorderSetup::Resolve(const RecorderOptions& options,
                                                    std::string& error) {
    RecorderSetup setup;
    if (options.config) {
        // A file named on the command line must be there; a missing default
        // file only means defaults, as for the program.
        if (!std::ifstream(*options.config)) {
            error = "cannot read the configuration file " + *options.config;
            return std::nullopt;
        }
        setup.settings.ConfigPath = *options.config;
    } else {
        setup.settings.ConfigPath = ProgramConfigPath();
    }
    ProgramSettings& s = setup.settings;
    s.LoadSettings();
    s.LoadProgramState(setup.channelMap, setup.labels, ProgramSettings::LabelLoad::AtStart);
    s.LoadHardwarePanel(setup.panel);
    // Notices are taken after all three loads, so they cover each of them.
    setup.notices = s.TakeLoadNotices();

    if (options.modules) setup.panel.modules = *options.modules;
    if (options.touchproofs) setup.panel.touchproofs = 1;
    if (options.decimate) setup.panel.decIdx = DecimationIndex(*options.decimate);
    if (options.decimateTrigger) setup.panel.trigDec = 1;
    if (options.plain) s.BdfPLUS = 0;
    if (options.channels) {
        const auto map = ChannelSelection::Parse(*options.channels, error);
        // The reason is already in error from ChannelSelection::Parse.
        if (!map) return std::nullopt;
        setup.channelMap = *map;
    }
    if (!ApplyAcquisition(options, s.AcqAndTrig, error)) return std::nullopt;
    if (options.lslOutlet) {
        // Naming an outlet also switches the outlet on.
        s.LslOutlet = 1;
        s.LslName = *options.lslOutlet;
    }
    if (options.lslMarkers) s.LslMarkers = *options.lslMarkers;
    if (options.lslScope) s.LslScope = *options.lslScope;
    setup.libraryPath = options.driver ? *options.driver : AmplifierDriver::DefaultLibraryPath();
    return setup;
}

}  // namespace ondrix
