#pragma once

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/UserPrompt.h"

namespace ondrix {

// Message boxes and questions of a headless tool: messages go to a stream
// (stderr by default) as "caption: text"; questions are answered by the
// policy the tool sets, and the answer is printed after the question.
class ConsolePrompt : public UserPrompt {
  public:
    // Accept answers Yes or OK, Decline answers No or Cancel.
    enum class Policy { Accept, Decline };

    explicit ConsolePrompt(Policy policy = Policy::Decline, std::FILE* out = stderr);

    void SetPolicy(Policy policy);
    // How many messages and questions were shown so far.
    int Count() const;

    void Show(const std::string& text, const std::string& caption = {},
              PromptIcon icon = PromptIcon::None) override;
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon = PromptIcon::Question) override;

  private:
    void Print(const std::string& text, const std::string& caption);

    mutable std::mutex mutex_;
    Policy policy_;
    std::FILE* out_;
    int count_ = 0;
};

}  // namespace ondrix
