/*
 * Turns the panel's inputs into the figures the engine runs with. The setters keep settings_ in
 * range. SetMode stores the amplifier's speed mode and works out the used channel counts and the
 * mode text. The factor and rate getters combine that mode's rate with the target rate of the
 * chosen decimation. PublishRates copies the current rates into atomics that other threads read
 * through the OutputLayout answers, so a rate change reaches those threads only after it is
 * called.
 */
#include "session/HardwarePanelModel.h"

#include <algorithm>
#include <cstdio>

#include "dsp/DecimationRates.h"
#include "session/ModeTexts.h"
#include "settings/ChannelLabel.h"

namespace ondrix {

void HardwarePanelModel::SetModules(int modules) {
    // Out-of-range counts are clamped, not rejected: -1 becomes 0, and anything above kMaxModules
    // becomes kMaxModules.
    settings_.modules = std::clamp(modules, 0, kMaxModules);
}

bool HardwarePanelModel::SetDecimation(int decIdx) {
    if (decIdx < 0 || decIdx >= HardwarePanelSettings::kDecimationChoices) return false;
    settings_.decIdx = decIdx;
    return true;
}

int HardwarePanelModel::TargetRate() const {
    return DecimationRates::TargetRate(settings_.decIdx);
}

std::string HardwarePanelModel::ModeText(const SpeedMode& mode) {
    // An invalid mode, with nothing connected, gets the fixed disconnected text instead of
    // formatted figures.
    if (!mode.Valid()) return ModeTexts::kDisconnected;
    char text[160];
    std::snprintf(text, sizeof text, ModeTexts::kModeFormat, mode.mk2 ? "[Mk2]" : "",
                  mode.mode & 15, mode.rate, mode.pinChannels, mode.frameWords);
    return text;
}

HardwarePanelModel::Shown HardwarePanelModel::SetMode(int modeNumber) {
    mode_ = ModeFromNumber(modeNumber);
    Shown shown;
    // Disconnected, the user still says what is installed.
    shown.touchproofsEnabled = true;
    // The installed-hardware limits apply while no valid mode is shown; a valid mode's own channel
    // counts replace them.
    int pins = PinLimit();
    int extras = ExtraLimit();
    if (mode_.Valid()) {
        pins = mode_.pinChannels;
        extras = mode_.extraChannels;
        shown.connected = true;
        shown.touchproofsEnabled = mode_.extraChannels > 0;
    }
    shown.pinUsed = settings_.UsedPins(pins);
    shown.extraUsed = settings_.UsedExtras(extras);
    shown.text = ModeText(mode_);
    // Kept so that LastShown() returns the same figures without recomputing them.
    shown_ = shown;
    return shown;
}

int HardwarePanelModel::DataFactor() const {
    return DecimationRates::DataFactor(mode_.rate, TargetRate());
}

int HardwarePanelModel::StatusFactor() const {
    return DecimationRates::StatusFactor(mode_.rate, TargetRate(), settings_.trigDec != 0);
}

int HardwarePanelModel::DataRate() const {
    return DecimationRates::DataRate(mode_.rate, TargetRate());
}

int HardwarePanelModel::StatusRate() const {
    return DecimationRates::StatusRate(mode_.rate, TargetRate(), settings_.trigDec != 0);
}

void HardwarePanelModel::PublishRates() {
    publishedDataRate_ = DataRate();
    publishedStatusRate_ = StatusRate();
}

std::string HardwarePanelModel::ChannelLabel(int position) const {
    return ChannelLabelOfSlot(position, labels_.load());
}

}  // namespace ondrix
