#pragma once

#include <string>

namespace ondrix {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };
enum class PromptIcon { None, Information, Warning, Error, Question };

// Message boxes and questions asked by core flows. Show() may be called from
// any thread and never waits for the user; Ask() is called only on the thread
// that may wait for an answer (the user-interface thread, or a headless tool).
class UserPrompt {
  public:
    virtual ~UserPrompt() = default;
    virtual void Show(const std::string& text, const std::string& caption = {},
                      PromptIcon icon = PromptIcon::None) = 0;
    virtual PromptAnswer Ask(const std::string& text, const std::string& caption,
                             PromptButtons buttons, PromptIcon icon = PromptIcon::Question) = 0;
};

}  // namespace ondrix
