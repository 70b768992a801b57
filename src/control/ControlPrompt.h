#pragma once

#include <mutex>
#include <string>
#include <thread>

#include "platform/UserPrompt.h"

namespace ondrix {

class ControlEvents;

// Stands between the session and a program's own prompt: every message is
// shown as before and also told to the control server's listeners; while a
// command from the server runs, a question is answered by the request
// ("force": yes, else no) instead of the operator, and remembered so that
// the refusal can quote it. Where showing waits for the operator (a message
// box), `Showing::NotWhileAnswering` keeps the messages of a command from
// the server out of it: the reply carries them, and nothing waits.
//
// Threads: Show() from any thread (as UserPrompt allows); Ask(),
// Answering and its scope from the owning thread only.
class ControlPrompt : public UserPrompt {
  public:
    enum class Showing { Always, NotWhileAnswering };

    ControlPrompt(UserPrompt& inner, ControlEvents& events, Showing showing = Showing::Always)
        : inner_(inner), events_(events), showing_(showing) {}

    void Show(const std::string& text, const std::string& caption = {},
              PromptIcon icon = PromptIcon::None) override;
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon = PromptIcon::Question) override;

    // While it lives, questions are answered by `force`.
    class Answering {
      public:
        Answering(ControlPrompt& prompt, bool force);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
        // The first question refused, or else the first message shown,
        // during the scope; empty when none.
        const std::string& Question() const { return prompt_.question_; }
        std::string Message() const;

      private:
        ControlPrompt& prompt_;
    };

  private:
    UserPrompt& inner_;
    ControlEvents& events_;
    const Showing showing_;
    // The owning thread's.
    bool answering_ = false;
    bool force_ = false;
    std::string question_;
    // Under messageLock_: Show() may come from another thread.
    std::mutex messageLock_;
    bool collecting_ = false;
    std::thread::id answeringThread_;
    std::string message_;
};

}  // namespace ondrix
