#pragma once

#include <QLineEdit>

namespace ondrix {

// Shows the last key combination pressed in it, as "<Ctrl+Alt+Shift+Key>".
// Typing never edits the text: every key is taken as a combination.
class KeyCaptureEdit : public QLineEdit {
    Q_OBJECT

  public:
    explicit KeyCaptureEdit(QWidget* parent = nullptr);

    // The longest key name shown.
    static constexpr int kMaxKeyName = 37;
    // The text for a key released with these modifiers held.
    static QString CombinationText(int key, bool ctrl, bool alt, bool shift);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool ctrl_ = false;
    bool alt_ = false;
    bool shift_ = false;
};

}  // namespace ondrix
