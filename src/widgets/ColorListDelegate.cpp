/*
 * Paints each colour-list row as a colour fill inside a black frame at a fixed row height; rows of
 * a disabled list are left unpainted.
 */
#include "widgets/ColorListDelegate.h"

#include <QPainter>

#include "qt/BgrColor.h"

namespace ondrix {

void ColorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (!(option.state & QStyle::State_Enabled)) return;
    // One pixel of gap stays around the cell; the black fill then shows only as the one-pixel ring
    // that the smaller colour fill leaves.
    const QRect cell = option.rect.adjusted(1, 1, -1, -1);
    painter->save();
    painter->fillRect(cell, Qt::black);
    painter->fillRect(cell.adjusted(1, 1, -1, -1),
                      ToColor(index.data(ColorRole).value<uint32_t>()));
    painter->restore();
}

QSize ColorListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

}  // namespace ondrix
