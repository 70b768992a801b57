#pragma once

// Stand-ins for what the core reaches outside itself: a mailbox that keeps
// what was posted and a prompt that records messages and answers questions
// from a script.

#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Mailbox.h"
#include "platform/UserPrompt.h"

namespace ondrix::test {

// Keeps every message posted, from any thread, until taken.
template <class M>
class CollectingMailbox : public Mailbox<M> {
  public:
    bool Post(M message) override {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(message));
        return true;
    }
    std::vector<M> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(messages, {});
    }
    std::mutex mutex;
    std::vector<M> messages;
};

// Records every message and question in order; questions take the scripted
// `answers` first, then `answer`. Messages may come from any thread.
class ScriptedPrompt : public UserPrompt {
  public:
    struct Entry {
        std::string text;
        std::string caption;
        PromptIcon icon = PromptIcon::None;
        bool question = false;
        PromptButtons buttons = PromptButtons::Ok;  // of a question
    };

    explicit ScriptedPrompt(PromptAnswer unscripted = PromptAnswer::Yes) : answer(unscripted) {}

    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override {
        std::lock_guard lock(mutex);
        entries.push_back({text, caption, icon, false, PromptButtons::Ok});
    }
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon) override {
        std::lock_guard lock(mutex);
        entries.push_back({text, caption, icon, true, buttons});
        if (answers.empty()) return answer;
        const PromptAnswer next = answers.front();
        answers.pop_front();
        return next;
    }

    // The messages alone, or the questions alone, in order.
    std::vector<Entry> Shown() const { return Select(false); }
    std::vector<Entry> Asked() const { return Select(true); }

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::deque<PromptAnswer> answers;
    PromptAnswer answer;

  private:
    std::vector<Entry> Select(bool questions) const {
        std::lock_guard lock(mutex);
        std::vector<Entry> selected;
        for (const Entry& entry : entries) {
            if (entry.question == questions) selected.push_back(entry);
        }
        return selected;
    }
};

inline std::vector<std::string> Texts(const std::vector<ScriptedPrompt::Entry>& entries) {
    std::vector<std::string> texts;
    for (const auto& entry : entries) texts.push_back(entry.text);
    return texts;
}

inline std::pair<std::string, std::string> TextAndCaption(const ScriptedPrompt::Entry& entry) {
    return {entry.text, entry.caption};
}

inline std::vector<std::string> Captions(const std::vector<ScriptedPrompt::Entry>& entries) {
    std::vector<std::string> captions;
    for (const auto& entry : entries) captions.push_back(entry.caption);
    return captions;
}

}  // namespace ondrix::test
