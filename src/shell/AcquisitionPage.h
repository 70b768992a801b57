#pragma once

#include <array>

#include "settings/AcqAndTrigSettings.h"
#include "shell/SettingsPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace ondrix {

class KeyCaptureEdit;
class ProgramSettings;

// "Trigger and Acquшsition": the acquisition type, record length, pre- and
// post-trigger, idle time and timer period, the START trigger and the three
// gate conditions. Stores into the program settings only at Apply; the
// acquisition reads them at the next Go.
class AcquisitionPage : public SettingsPage {
    Q_OBJECT

  public:
    // The rows of bit boxes, in the order of the roles.
    enum Row {
        kLowHigh,
        kHighLow,
        kGate0High,
        kGate0Low,
        kGate1High,
        kGate1Low,
        kGate2High,
        kGate2Low,
        kRows
    };
    static constexpr int kBits = 16;
    static constexpr int kGates = 3;
    static constexpr int kFields = 5;

    explicit AcquisitionPage(ProgramSettings& settings, QWidget* parent = nullptr);

    QString Caption() const override;
    bool Apply() override;
    bool Leave() override;
    void Activate() override;

    QCheckBox* BitBox(Row row, int bit) const { return bits_[row][static_cast<size_t>(bit)]; }
    QCheckBox* AndBox(int gate) const { return and_[static_cast<size_t>(gate)]; }
    QLineEdit* Field(AcqField field) const { return edits_[static_cast<size_t>(field)]; }
    QRadioButton* GatedButton() const { return gated_; }
    QRadioButton* TriggeredButton() const { return triggered_; }
    QLabel* GateLabel(int gate) const { return gateLabels_[static_cast<size_t>(gate)]; }
    QGroupBox* StartGroup() const { return startGroup_; }
    KeyCaptureEdit* StartKeyEdit() const { return startKey_; }
    KeyCaptureEdit* StopKeyEdit() const { return stopKey_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Load();
    void BuildBits(QWidget* startParent, QWidget* gateParent);
    // The field's text taken as its new value; false (with a beep and the
    // focus back in it) when it is no number or out of range.
    bool Commit(AcqField field);
    // The value the field held before, shown again.
    void Redisplay();
    void UpdateRules();
    uint16_t Mask(int row) const;
    void OnBitClicked(int row, int bit, bool checked);
    bool CommitFocused();

    ProgramSettings& settings_;
    TriggerWindow window_;
    int idleTime_ = 250;
    int mainTimer_ = 250;
    std::array<std::array<QCheckBox*, kBits>, kRows> bits_{};
    std::array<QCheckBox*, kGates> and_{};
    std::array<QLabel*, kGates> gateLabels_{};
    std::array<QLineEdit*, kFields> edits_{};
    std::array<QWidget*, kFields> fieldRows_{};
    QRadioButton* gated_ = nullptr;
    QRadioButton* triggered_ = nullptr;
    QGroupBox* startGroup_ = nullptr;
    KeyCaptureEdit* startKey_ = nullptr;
    KeyCaptureEdit* stopKey_ = nullptr;
    // The number field the operator was in last; checked at Apply.
    QLineEdit* lastField_ = nullptr;
    bool updating_ = false;
};

}  // namespace ondrix
