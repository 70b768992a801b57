/*
 * Wraps another UserPrompt so that server commands run without an operator. Show publishes every
 * message as an event and passes it on, except a message from the answering thread while the
 * prompt is built with NotWhileAnswering. Ask defers to the inner prompt outside an Answering
 * scope. Inside one, Ask returns the forced or refused answer itself.
 */
#include "control/ControlPrompt.h"

#include <nlohmann/json.hpp>

#include "control/ControlEvents.h"

namespace ondrix {

namespace {

// Yes/No button sets are answered Yes or No; any other set is answered Ok or Cancel.
bool IsYes(PromptButtons buttons) {
    return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel;
}

}  // namespace

void ControlPrompt::Show(const std::string& text, const std::string& caption, PromptIcon icon) {
    events_.Publish("message", nlohmann::json{{"text", text}, {"caption", caption}});
    bool quiet = false;
    {
        std::lock_guard lock(messageLock_);
        // Only the first message of a scope is kept, so the reply quotes the earliest one; later
        // messages are still published and shown.
        if (collecting_ && message_.empty()) message_ = text;
        // Only the command's own messages: another thread's still reach the operator.
        quiet = collecting_ && showing_ == Showing::NotWhileAnswering &&
                answeringThread_ == std::this_thread::get_id();
    }
    if (!quiet) inner_.Show(text, caption, icon);
}

PromptAnswer ControlPrompt::Ask(const std::string& text, const std::string& caption,
                                PromptButtons buttons, PromptIcon icon) {
    // Outside an Answering scope the operator answers as usual.
    if (!answering_) return inner_.Ask(text, caption, buttons, icon);
    if (force_) {
        return IsYes(buttons) ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
    // Only the first refused question is kept; later ones are still refused.
    if (question_.empty()) question_ = text;
    return IsYes(buttons) ? PromptAnswer::No : PromptAnswer::Cancel;
}

ControlPrompt::Answering::Answering(ControlPrompt& prompt, bool force) : prompt_(prompt) {
    prompt_.answering_ = true;
    prompt_.force_ = force;
    prompt_.question_.clear();
    // answering_, force_ and question_ are set before the lock because only the owning thread
    // touches them; the rest is read by Show on other threads.
    std::lock_guard lock(prompt_.messageLock_);
    prompt_.collecting_ = true;
    prompt_.answeringThread_ = std::this_thread::get_id();
    prompt_.message_.clear();
}

// Clears only the flags: question_ and message_ keep their text until the next scope starts.
ControlPrompt::Answering::~Answering() {
    prompt_.answering_ = false;
    std::lock_guard lock(prompt_.messageLock_);
    prompt_.collecting_ = false;
    prompt_.answeringThread_ = {};
}

std::string ControlPrompt::Answering::Message() const {
    std::lock_guard lock(prompt_.messageLock_);
    return prompt_.message_;
}

}  // namespace ondrix
