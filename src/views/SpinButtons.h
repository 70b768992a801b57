#pragma once

#include <QWidget>

class QToolButton;

namespace ondrix {

// An up-down pair beside an edit box; the owner applies each step by its own rules.
class SpinButtons : public QWidget {
    Q_OBJECT

  public:
    explicit SpinButtons(QWidget* parent = nullptr);
    QToolButton* Up() const { return up_; }
    QToolButton* Down() const { return down_; }

  signals:
    void Step(int delta);

  private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace ondrix
