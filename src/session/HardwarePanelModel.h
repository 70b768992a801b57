#pragma once

#include <atomic>
#include <string>

#include "engine/OutputLayout.h"
#include "engine/SpeedMode.h"
#include "settings/HardwarePanelSettings.h"

namespace ondrix {

class LabelTable;

// What the hardware panel works out from the installed modules, touchproofs,
// the "Decimate to" choice and the amplifier's speed mode: the channel counts
// the engine uses, the decimation factors and rates, and the mode text; with
// the label table, the rates and names the engine's channel list is built
// with, as last published.
//
// Threads: the inputs, SetMode and the figures are for the thread that owns
// the model (the window's user-interface thread). The OutputLayout answers
// are for any thread: they read what PublishRates() and SetLabels() left.
class HardwarePanelModel : public OutputLayout {
  public:
    HardwarePanelModel() = default;
    HardwarePanelModel(const HardwarePanelModel&) = delete;
    HardwarePanelModel& operator=(const HardwarePanelModel&) = delete;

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

    // Hands DataRate() and StatusRate() on to the engine's threads.
    void PublishRates();
    // The table the channels are named from; null: by their position names.
    // The table stays good until replaced here.
    void SetLabels(const LabelTable* labels) { labels_ = labels; }

    // OutputLayout: the rates last published, the labels last set.
    int DataOutputRate() const override { return publishedDataRate_; }
    int StatusOutputRate() const override { return publishedStatusRate_; }
    std::string ChannelLabel(int position) const override;

  private:
    HardwarePanelSettings settings_;
    SpeedMode mode_;
    Shown shown_;
    std::atomic<int> publishedDataRate_{0};
    std::atomic<int> publishedStatusRate_{0};
    std::atomic<const LabelTable*> labels_{nullptr};
};

}  // namespace ondrix
