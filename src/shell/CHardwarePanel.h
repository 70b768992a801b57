#pragma once

#include <QWidget>
#include <atomic>

#include "session/HardwarePanelModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace ondrix {

class ChannelGrid;

// The "Hardware" tab: installed modules and touchproofs, "Decimate to", the
// amplifier's mode and flags, and the grid that switches channels on and off.
class CHardwarePanel : public QWidget {
    Q_OBJECT

  public:
    explicit CHardwarePanel(QWidget* parent = nullptr);

    HardwarePanelModel& Model() { return model_; }
    const HardwarePanelModel& Model() const { return model_; }
    ChannelGrid& Grid() { return *grid_; }
    // Puts loaded "Main" keys into the controls (touchproofs and trigDec
    // outside 0 ... 2 count as 0).
    void ApplySettings(const HardwarePanelSettings& settings);

    void SetMode(int modeNumber);
    void ShowFlags(int flags);

    // Read on the timer thread.
    int DataRate() const { return dataRate_; }
    int StatusRate() const { return statusRate_; }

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

    HardwarePanelModel model_;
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
    std::atomic<int> dataRate_{0};
    std::atomic<int> statusRate_{0};
};

}  // namespace ondrix
