#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"

namespace ondrix {

// Keeps the messages of work done off the window thread, so that the window
// shows them once the work is over. Questions are not for such work: they
// are answered No (Cancel) at once.
class CollectingPrompt : public UserPrompt {
  public:
    struct Message {
        std::string text;
        std::string caption;
        PromptIcon icon = PromptIcon::None;
    };

    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override;
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon) override;
    // The messages so far, in order, and none kept.
    std::vector<Message> Take();
    // Shows the messages kept through `prompt`, in order.
    void Replay(UserPrompt& prompt);

  private:
    std::mutex mutex_;
    std::vector<Message> messages_;
};

}  // namespace ondrix
