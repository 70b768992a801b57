#pragma once

// Stand-ins for what the core reaches outside itself: a mailbox that keeps
// what was posted and a prompt that records messages and answers questions
// from a script.

#include <deque>
#include <functional>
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
// `answers` first, then `answer` (or, when `affirmative`, the button that
// agrees: Yes of Yes/No, else Ok). Messages may come from any thread.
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
        {
            std::lock_guard lock(mutex);
            entries.push_back({text, caption, icon, false, PromptButtons::Ok});
        }
        if (whileShown) whileShown();
    }
    PromptAnswer Ask(const std::string& text, const std::string& caption, PromptButtons buttons,
                     PromptIcon icon) override {
        std::lock_guard lock(mutex);
        entries.push_back({text, caption, icon, true, buttons});
        if (answers.empty()) {
            if (!affirmative) return answer;
            return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
        }
        const PromptAnswer next = answers.front();
        answers.pop_front();
        return next;
    }

    // The messages alone, or the questions alone, in order.
    std::vector<Entry> Shown() const { return Select(false); }
    std::vector<Entry> Asked() const { return Select(true); }
    // Their texts, captions and icons.
    std::vector<std::string> ShownTexts() const;
    std::vector<std::string> AskedTexts() const;
    std::vector<std::string> ShownCaptions() const;
    std::vector<PromptIcon> ShownIcons() const {
        std::vector<PromptIcon> icons;
        for (const Entry& entry : Shown()) icons.push_back(entry.icon);
        return icons;
    }
    // Everything shown and asked so far is forgotten.
    void Clear() {
        std::lock_guard lock(mutex);
        entries.clear();
    }
    // The questions asked so far are forgotten; the messages stay.
    void ForgetQuestions() {
        std::lock_guard lock(mutex);
        std::erase_if(entries, [](const Entry& entry) { return entry.question; });
    }

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::deque<PromptAnswer> answers;
    PromptAnswer answer;
    bool affirmative = false;
    // Runs on the showing thread while a message is up, as the operator reads it.
    std::function<void()> whileShown;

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

inline std::vector<std::string> ScriptedPrompt::ShownTexts() const {
    return Texts(Shown());
}
inline std::vector<std::string> ScriptedPrompt::AskedTexts() const {
    return Texts(Asked());
}
inline std::vector<std::string> ScriptedPrompt::ShownCaptions() const {
    return Captions(Shown());
}

}  // namespace ondrix::test
