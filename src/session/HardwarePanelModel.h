#pragma once

#include <string>

#include "engine/SpeedMode.h"
#include "settings/HardwarePanelSettings.h"

namespace ondrix {

// What the hardware panel works out from the installed modules, touchproofs,
// the "Decimate to" choice and the amplifier's speed mode: the channel counts
// the engine uses, the decimation factors and rates, and the mode text.
class HardwarePanelModel {
  public:
    static constexpr int kMaxModules = HardwarePanelSettings::kMaxModules;
    static constexpr int kChannelsPerModule = HardwarePanelSettings::kChannelsPerModule;
    static constexpr int kExtraInputs = HardwarePanelSettings::kExtraInputs;

    // The result of showing a mode.
    struct Shown {
        int pinUsed = 0;
        int extraUsed = 0;
        bool connected = false;
        std::string text;
        bool touchproofsEnabled = false;
    };

    HardwarePanelSettings& Settings() { return settings_; }
    const HardwarePanelSettings& Settings() const { return settings_; }

    // The user's inputs.
    void SetModules(int modules);
    void SetTouchproofs(bool on) { settings_.touchproofs = on ? 1 : 0; }
    // False (and nothing changes) for a choice outside 0 ... 5.
    bool SetDecimation(int decIdx);
    void SetTrigDec(bool on) { settings_.trigDec = on ? 1 : 0; }

    int Modules() const { return settings_.modules; }
    int PinLimit() const { return settings_.PinLimit(); }
    int ExtraLimit() const { return settings_.ExtraLimit(); }
    int TargetRate() const;

    // SetMode: the counts, the text and the factor for mode number m.
    Shown SetMode(int modeNumber);
    int ModeNumber() const { return mode_.mode; }
    const SpeedMode& Mode() const { return mode_; }
    bool Connected() const { return mode_.Valid(); }
    const Shown& LastShown() const { return shown_; }

    int DataFactor() const;
    int StatusFactor() const;
    int DataRate() const;
    int StatusRate() const;

    static std::string ModeText(const SpeedMode& mode);

  private:
    HardwarePanelSettings settings_;
    SpeedMode mode_;
    Shown shown_;
};

}  // namespace ondrix
