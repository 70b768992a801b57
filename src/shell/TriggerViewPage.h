#pragma once

#include <array>
#include <cstdint>

#include "shell/SettingsPage.h"

class QPushButton;

namespace ondrix {

class ColorChooser;
class ColorSwatch;
class ProgramSettings;

// "Trigger View": per trigger input its active level ("HIGH"/"LOW") and its
// colour in the trigger strip. Apply stores TrigAct and TrigColors.
class TriggerViewPage : public SettingsPage {
    Q_OBJECT

  public:
    static constexpr int kInputs = 16;

    TriggerViewPage(ProgramSettings& settings, ColorChooser& chooser, QWidget* parent = nullptr);

    QString Caption() const override;
    bool Apply() override;

    QPushButton& LevelButton(int input) const { return *levels_[static_cast<std::size_t>(input)]; }
    ColorSwatch& Swatch(int input) const { return *swatches_[static_cast<std::size_t>(input)]; }

  signals:
    // The strip's settings were stored: the views take them from their next block.
    void Applied();

  private:
    void ShowLevel(int input);

    ProgramSettings& settings_;
    ColorChooser& chooser_;
    std::array<QPushButton*, kInputs> levels_{};
    std::array<ColorSwatch*, kInputs> swatches_{};
};

}  // namespace ondrix
