#pragma once

#include <QWidget>

class QLabel;

namespace ondrix {

// The "NoHard" tab shown instead of the hardware panel when this process
// cannot open the amplifier: either another instance has it, or there is no
// driver library.
class CNoHardwarePanel : public QWidget {
    Q_OBJECT

  public:
    // usbWriteBound: the library is there, so another instance holds the amplifier.
    CNoHardwarePanel(bool usbWriteBound, QWidget* parent = nullptr);
    QString Text() const;

  private:
    QLabel* text_ = nullptr;
};

}  // namespace ondrix
