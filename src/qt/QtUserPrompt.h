#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/UserPrompt.h"

namespace ondrix {

// Message boxes for the core's flows. Show() from another thread posts the
// box to the user-interface thread and returns at once.
class QtUserPrompt : public QObject, public UserPrompt {
    Q_OBJECT

  public:
    explicit QtUserPrompt(QWidget* parent = nullptr);

    // The boxes open over this window from now on; made before the window,
    // the prompt is not its child.
    void OpenOver(QWidget* window) { parent_ = window; }

    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override;
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon) override;

  private:
    void ShowNow(const QString& text, const QString& caption, PromptIcon icon);
    QPointer<QWidget> parent_;
};

}  // namespace ondrix
