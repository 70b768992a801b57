#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace ondrix {

// The status bar's power, BAT and CMS panes, followed by the message pane.
class CStatusPanes : public QObject {
    Q_OBJECT

  public:
    explicit CStatusPanes(QStatusBar& bar);

    void ShowMode(bool valid);
    void ShowFlags(int flags);

    QLabel& Power() { return *power_; }
    QLabel& Bat() { return *bat_; }
    QLabel& Cms() { return *cms_; }
    QLabel& MessagePane() { return *message_; }

  private:
    void PaintFlags();

    QLabel* power_ = nullptr;
    QLabel* bat_ = nullptr;
    QLabel* cms_ = nullptr;
    QLabel* message_ = nullptr;
    bool connected_ = false;
    int flags_ = 0;
};

}  // namespace ondrix
