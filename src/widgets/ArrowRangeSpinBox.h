#pragma once

#include <QSpinBox>

namespace ondrix {

// A number field whose 0 shows blank ("not given") and whose arrows move only
// within their own range: the first arrow press on a blank field gives the
// range's first value, so a birth year starts at 1900 rather than 1.
class ArrowRangeSpinBox : public QSpinBox {
    Q_OBJECT

  public:
    ArrowRangeSpinBox(int arrowMinimum, int arrowMaximum, int typedMaximum,
                      QWidget* parent = nullptr);

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int arrowMinimum_;
    int arrowMaximum_;
};

}  // namespace ondrix
