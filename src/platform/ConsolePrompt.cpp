/*
 * Writes messages and questions to a stdio stream and answers questions from the set policy. One
 * mutex guards the policy, the count and the stream, so lines from different threads do not
 * interleave.
 */
#include "platform/ConsolePrompt.h"

namespace ondrix {

namespace {

// Gives the printed name of an answer. The empty string covers a value outside the four
// enumerators.
const char* AnswerName(PromptAnswer answer) {
    switch (answer) {
        case PromptAnswer::Ok:
            return "OK";
        case PromptAnswer::Cancel:
            return "Cancel";
        case PromptAnswer::Yes:
            return "Yes";
        case PromptAnswer::No:
            return "No";
    }
    return "";
}

}  // namespace

// `out` is not owned: it is neither closed nor checked for null.
ConsolePrompt::ConsolePrompt(Policy policy, std::FILE* out) : policy_(policy), out_(out) {}

void ConsolePrompt::SetPolicy(Policy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

int ConsolePrompt::Count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

// The caller holds mutex_. An empty caption prints the text alone, with no leading ": ".
void ConsolePrompt::Print(const std::string& text, const std::string& caption) {
    if (caption.empty()) {
        std::fprintf(out_, "%s\n", text.c_str());
    } else {
        std::fprintf(out_, "%s: %s\n", caption.c_str(), text.c_str());
    }
}

void ConsolePrompt::Show(const std::string& text, const std::string& caption, PromptIcon) {
    std::lock_guard lock(mutex_);
    ++count_;
    Print(text, caption);
    // Flushes each message so that it appears at once, even when the stream is buffered.
    std::fflush(out_);
}

PromptAnswer ConsolePrompt::Ask(const std::string& text, const std::string& caption,
                                PromptButtons buttons, PromptIcon) {
    std::lock_guard lock(mutex_);
    ++count_;
    // The policy is read under the lock, so a concurrent SetPolicy takes effect from the next
    // question.
    const bool accept = policy_ == Policy::Accept;
    PromptAnswer answer = PromptAnswer::Ok;
    switch (buttons) {
        case PromptButtons::Ok:
            // An Ok-only question has a single answer, so it is Ok under either policy.
            answer = PromptAnswer::Ok;
            break;
        case PromptButtons::OkCancel:
            answer = accept ? PromptAnswer::Ok : PromptAnswer::Cancel;
            break;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            // YesNoCancel never yields Cancel: Decline answers No.
            answer = accept ? PromptAnswer::Yes : PromptAnswer::No;
            break;
    }
    // The question is printed after the answer is chosen, and both are printed under the same lock
    // so they stay adjacent.
    Print(text, caption);
    std::fprintf(out_, "-> answered %s\n", AnswerName(answer));
    std::fflush(out_);
    return answer;
}

}  // namespace ondrix
