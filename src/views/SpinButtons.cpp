/*
 * Builds an up-down pair of arrow buttons stacked with no margin or spacing; each click,
 * auto-repeated while a button is held, emits Step with 1 or -1 for the owner to apply.
 */
#include "views/SpinButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ondrix {

SpinButtons::SpinButtons(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit Step(-1); });
}

}  // namespace ondrix
