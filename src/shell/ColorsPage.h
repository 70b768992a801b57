#pragma once

#include <array>

#include "settings/ProgramSettings.h"
#include "shell/SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace ondrix {

class ColorChooser;
class ColorSwatch;
class SpinButtons;

// "Colors": backgrounds and trace colours, edited on a copy of the whole
// settings record taken when the page is made. Apply and leaving the page
// store only the colour settings, so what other pages changed meanwhile
// stays as they left it.
class ColorsPage : public SettingsPage {
    Q_OBJECT

  public:
    static constexpr int kMinColors = 1;
    static constexpr int kMaxColors = 64;

    ColorsPage(ProgramSettings& settings, ColorChooser& chooser, QWidget* parent = nullptr);

    QString Caption() const override;
    bool Apply() override;
    bool Leave() override { return Apply(); }
    void Activate() override;

    const ProgramSettings& Copy() const { return copy_; }

    ColorSwatch& BackgroundSwatch() const { return *background_; }
    QCheckBox& BipolarBox() const { return *bipolarBox_; }
    ColorSwatch& BipolarSwatch() const { return *bipolar_; }
    QRadioButton& ModeButton(int mode) const { return *modes_[static_cast<std::size_t>(mode)]; }
    ColorSwatch& OneSwatch() const { return *one_; }
    ColorSwatch& OddSwatch() const { return *odd_; }
    ColorSwatch& EvenSwatch() const { return *even_; }
    QLineEdit& CountEdit() const { return *count_; }
    SpinButtons& CountSpin() const { return *spin_; }
    QListWidget& ColorList() const { return *list_; }

  signals:
    // The colour settings were stored: the views take them from their next block.
    void Applied();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Choose(ColorSwatch& swatch, uint32_t& field);
    void ChooseListEntry(int row);
    void OnSpin(int step);
    // The edit's number into NumColors; false (after a beep, with the focus
    // sent to the edit) when it holds no number.
    bool ReadCount();
    void SetCount(int count);
    void UpdateEnabling();
    void FillList();

    ProgramSettings& settings_;
    ColorChooser& chooser_;
    ProgramSettings copy_;
    bool countRefused_ = false;

    ColorSwatch* background_;
    QCheckBox* bipolarBox_;
    ColorSwatch* bipolar_;
    std::array<QRadioButton*, 3> modes_{};
    ColorSwatch* one_;
    ColorSwatch* odd_;
    ColorSwatch* even_;
    QLineEdit* count_;
    SpinButtons* spin_;
    QListWidget* list_;
};

}  // namespace ondrix
