#pragma once

#include <QStyledItemDelegate>

namespace ondrix {

// Paints a list item as its colour (0x00BBGGRR in ColorRole) inside a
// one-pixel black frame; a disabled list shows no colours at all.
class ColorListDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int ColorRole = Qt::UserRole + 1;
    static constexpr int kRowHeight = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace ondrix
