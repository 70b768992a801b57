/*
 * A spin box that accepts typed values from 0 up to the larger of typedMaximum and arrowMaximum,
 * while its arrows move only within [arrowMinimum, arrowMaximum]. stepEnabled keeps both arrows
 * live for an out-of-range value, so stepBy can pull it back into range.
 */
#include "widgets/ArrowRangeSpinBox.h"

#include <algorithm>

namespace ondrix {

ArrowRangeSpinBox::ArrowRangeSpinBox(int arrowMinimum, int arrowMaximum, int typedMaximum,
                                     QWidget* parent)
    : QSpinBox(parent), arrowMinimum_(arrowMinimum), arrowMaximum_(arrowMaximum) {
    setRange(0, std::max(typedMaximum, arrowMaximum));
    // A single space as the special value text shows the minimum, 0, as a blank field.
    setSpecialValueText(" ");
}

void ArrowRangeSpinBox::stepBy(int steps) {
    const int v = value();
    if (v < arrowMinimum_ || v > arrowMaximum_) {
        // With arrows 1900..2100, a blank field (0) becomes 1900 on either arrow.
        setValue(v < arrowMinimum_ ? arrowMinimum_ : arrowMaximum_);
    } else {
        // For example, 2098 stepped by 5 stops at 2100.
        setValue(std::clamp(v + steps, arrowMinimum_, arrowMaximum_));
    }
    selectAll();
}

QAbstractSpinBox::StepEnabled ArrowRangeSpinBox::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    const int v = value();
    if (v < arrowMinimum_ || v > arrowMaximum_) return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (v < arrowMaximum_) enabled |= StepUpEnabled;
    if (v > arrowMinimum_) enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace ondrix
