/*
 * Stores messages under a mutex so that any thread may call Show. Take hands them over in order
 * and empties the store, and Replay passes them on to another prompt.
 */
#include "platform/CollectingPrompt.h"

#include <utility>

namespace ondrix {

void CollectingPrompt::Show(const std::string& text, const std::string& caption, PromptIcon icon) {
    std::lock_guard lock(mutex_);
    messages_.push_back({text, caption, icon});
}

// Questions are never kept. YesNo yields No, and every other button set yields Cancel.
PromptAnswer CollectingPrompt::Ask(const std::string&, const std::string&, PromptButtons buttons,
                                   PromptIcon) {
    return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
}

std::vector<CollectingPrompt::Message> CollectingPrompt::Take() {
    std::lock_guard lock(mutex_);
    // Swaps in an empty vector under the lock, so a Show racing with Take lands in exactly one
    // batch.
    return std::exchange(messages_, {});
}

void CollectingPrompt::Replay(UserPrompt& prompt) {
    // Take runs first and releases the lock, so `prompt` shows the messages without this object's
    // mutex held.
    for (const Message& m : Take()) prompt.Show(m.text, m.caption, m.icon);
}

}  // namespace ondrix
