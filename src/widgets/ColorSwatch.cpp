/*
 * Implements a one-colour field. The stored colour is masked to 24 bits and repainted on every
 * change. Painting fills the contents with its own colour, or the button face when disabled,
 * before QFrame draws the sunken frame on top. A left press then release inside, or Space, Return
 * or Enter without modifiers, emits Clicked, but only while enabled.
 */
#include "widgets/ColorSwatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "qt/BgrColor.h"

namespace ondrix {

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::TabFocus);
}

void ColorSwatch::SetColor(uint32_t bgr) {
    // The top byte is dropped, so 0xFF123456 is stored and shown as 0x00123456.
    color_ = bgr & 0x00FFFFFF;
    update();
}

QColor ColorSwatch::ShownColor() const {
    return isEnabled() ? ToColor(color_) : palette().color(QPalette::Active, QPalette::Button);
}

QSize ColorSwatch::sizeHint() const {
    return {40, 20};
}

void ColorSwatch::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), ShownColor());
        if (hasFocus()) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = contentsRect().adjusted(1, 1, -1, -1);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    }
    QFrame::paintEvent(event);
}

void ColorSwatch::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left press followed by a left release inside the widget counts; releasing outside
    // drops the press.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && isEnabled()) emit Clicked();
    QFrame::mouseReleaseEvent(event);
}

void ColorSwatch::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (isEnabled()) emit Clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace ondrix
