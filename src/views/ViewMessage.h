#pragma once

#include <cstdint>
#include <variant>

#include "platform/Mailbox.h"

namespace ondrix {

// A view's identity, given before the view is made and never reused.
using ViewId = uint64_t;

// What the views send the main window.
namespace msg {

// The view's close button or its window's close box.
struct CloseView {
    ViewId view = 0;
};

// A view became the active one, from its control panel or its trace window.
struct ViewActivated {
    bool fromPanel = false;
    ViewId view = 0;
};

// A snapshot view asks for record n (1-based), by a key, a button or its
// record box; the frame hands it to the views that follow it.
struct GoToRecord {
    int64_t n = 0;
};

}  // namespace msg

using ViewEvent = std::variant<msg::CloseView, msg::ViewActivated, msg::GoToRecord>;
using ViewEventMailbox = Mailbox<ViewEvent>;

}  // namespace ondrix
