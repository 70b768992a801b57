#pragma once

#include <array>
#include <cstdint>

#include "shell/SettingsPage.h"

class QLineEdit;

namespace ondrix {

class ColorChooser;
class ColorSwatch;
class ProgramSettings;

// "Offset to colors mapping": the colours of the channel states and of the
// five offset classes, and the four thresholds between the classes, edited
// on copies taken when the page is made.
class OffsetsPage : public SettingsPage {
    Q_OBJECT

  public:
    // The copies' order: unavailable, off, no data, then classes 1 ... 5.
    enum Swatch { kUnavailable, kOff, kNoData, kClass1, kClass2, kClass3, kClass4, kClass5 };
    static constexpr int kSwatches = 8;
    static constexpr int kThresholds = 4;
    static constexpr int kMaxThreshold = 255;

    OffsetsPage(ProgramSettings& settings, ColorChooser& chooser, QWidget* parent = nullptr);

    QString Caption() const override;
    // With the focus in a threshold edit its value is checked first; a valid
    // one is kept and the page stored with it.
    bool Apply() override;
    bool Leave() override;

    // Threshold k = 0 ... 3 is OffsMv(k + 1).
    QLineEdit& ThresholdEdit(int k) const { return *edits_[static_cast<std::size_t>(k)]; }
    int Threshold(int k) const { return thresholds_[static_cast<std::size_t>(k)]; }
    ColorSwatch& SwatchOf(Swatch s) const { return *swatches_[static_cast<std::size_t>(s)]; }
    uint32_t ColorOf(Swatch s) const { return colors_[static_cast<std::size_t>(s)]; }

  signals:
    // The mapping was stored: channel grids repaint with it.
    void Applied();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The edit's text against its neighbours; refused: beep, the previous
    // value back, the focus on the edit and its text selected.
    bool Validate(int k);
    int FocusedThreshold() const;
    void Store();

    ProgramSettings& settings_;
    ColorChooser& chooser_;
    std::array<uint32_t, kSwatches> colors_{};
    std::array<int, kThresholds> thresholds_{};
    std::array<ColorSwatch*, kSwatches> swatches_{};
    std::array<QLineEdit*, kThresholds> edits_{};
};

}  // namespace ondrix
