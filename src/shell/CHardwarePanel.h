#pragma once

#include <QWidget>

#include "session/HardwarePanelModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace ondrix {

class ChannelGrid;
class LabelTable;

// The "Hardware" tab: installed modules and touchproofs, "Decimate to", the
// amplifier's mode and flags, and the grid that switches channels on and off.
// It works on a model it does not own (the session's), which tells the engine
// the rates and labels.
class CHardwarePanel : public QWidget {
    Q_OBJECT

  public:
    explicit CHardwarePanel(HardwarePanelModel& model, QWidget* parent = nullptr);

    HardwarePanelModel& Model() { return model_; }
    const HardwarePanelModel& Model() const { return model_; }
    ChannelGrid& Grid() { return *grid_; }
    // Puts loaded "Main" keys into the controls (touchproofs and trigDec
    // outside 0 ... 2 count as 0).
    void ApplySettings(const HardwarePanelSettings& settings);

    void SetMode(int modeNumber);
    void ShowFlags(int flags);
    // The label table for the grid and the engine's channel list; null: the
    // channels go by their position names.
    void SetLabels(const LabelTable* labels);

    // The rates last published; any thread.
    int DataRate() const { return model_.DataOutputRate(); }
    int StatusRate() const { return model_.StatusOutputRate(); }

    QString ModeText() const;
    QString PinLimitText() const;
    QLabel& BatLabel() { return *bat_; }
    QLabel& CmsLabel() { return *cms_; }
    QSpinBox& ModulesBox() { return *modules_; }
    QCheckBox& TouchproofsBox() { return *touch_; }
    QComboBox& DecimationBox() { return *decimation_; }
    QCheckBox& TrigDecBox() { return *trigDec_; }

  signals:
    // Used pin and extra channel counts changed.
    void ChannelCounts(int pins, int extras);
    // The rates changed: rebuild the channel list.
    void LayoutChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnModulesOrTouch();
    void OnDecimation(int index);
    void OnTrigDec(bool on);
    void PaintFlags();
    void PublishRates();

    HardwarePanelModel& model_;
    QSpinBox* modules_ = nullptr;
    QLabel* pinLimit_ = nullptr;
    QCheckBox* touch_ = nullptr;
    QComboBox* decimation_ = nullptr;
    QCheckBox* trigDec_ = nullptr;
    QLabel* modeText_ = nullptr;
    QLabel* bat_ = nullptr;
    QLabel* cms_ = nullptr;
    ChannelGrid* grid_ = nullptr;
    int flags_ = 0;
    bool applying_ = false;
};

}  // namespace ondrix
