/*
 * Turns a read-only line edit into a key-combination recorder. Presses of Ctrl, Alt (or AltGr) and
 * Shift only set flags. Every other key is shown on its non-repeated release, with the flags held
 * at that moment. Losing focus clears the flags, and input-method text is swallowed.
 */
#include "widgets/KeyCaptureEdit.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace ondrix {

namespace {

bool IsCtrl(int key) {
    return key == Qt::Key_Control;
}
bool IsAlt(int key) {
    return key == Qt::Key_Alt || key == Qt::Key_AltGr;
}
bool IsShift(int key) {
    return key == Qt::Key_Shift;
}

}  // namespace

KeyCaptureEdit::KeyCaptureEdit(QWidget* parent) : QLineEdit(parent) {
    // Paste, drop and the context menu's edits would change the text too.
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

QString KeyCaptureEdit::CombinationText(int key, bool ctrl, bool alt, bool shift) {
    QString name = QKeySequence(key).toString(QKeySequence::NativeText);
    // A key Qt cannot name shows as its code in lower-case hex, e.g. 255 gives "0xff"; any name is
    // then cut to kMaxKeyName characters.
    if (name.isEmpty()) name = QString("0x%1").arg(key, 0, 16);
    QString text = "<";
    if (ctrl) text += "Ctrl+";
    if (alt) text += "Alt+";
    if (shift) text += "Shift+";
    return text + name.left(kMaxKeyName) + ">";
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (IsCtrl(key)) ctrl_ = true;
    if (IsAlt(key)) alt_ = true;
    if (IsShift(key)) shift_ = true;
    // Presses are accepted without calling QLineEdit, so no key ever edits the text or moves the
    // cursor.
    event->accept();
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat()) return;
    const int key = event->key();
    if (IsCtrl(key)) {
        ctrl_ = false;
    } else if (IsAlt(key)) {
        alt_ = false;
    } else if (IsShift(key)) {
        shift_ = false;
    } else if (key != 0 && key != Qt::Key_unknown) {
        // The event's Alt bit counts too, so an Alt pressed before this edit had focus is still
        // shown.
        const bool altHeld = alt_ || (event->modifiers() & Qt::AltModifier) != 0;
        setText(CombinationText(key, ctrl_, altHeld, shift_));
        selectAll();
    }
}

void KeyCaptureEdit::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
}

// A modifier released elsewhere would otherwise stay held here.
void KeyCaptureEdit::focusOutEvent(QFocusEvent* event) {
    ctrl_ = alt_ = shift_ = false;
    QLineEdit::focusOutEvent(event);
}

}  // namespace ondrix
