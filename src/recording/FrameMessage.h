#pragma once

#include <cstdint>
#include <variant>

#include "engine/TraceMessage.h"
#include "platform/Mailbox.h"

namespace ondrix {

struct RecordSlot;

// What the main window is sent, by the views and by the recording thread. A
// view is named by its trace window's mailbox, which only identifies it here.
namespace msg {

// The view's close button or its window's close box.
struct CloseView {
    TraceMailbox* trace = nullptr;
};

// A view became the active one, from its control panel or its trace window.
struct ViewActivated {
    bool fromPanel = false;
    TraceMailbox* trace = nullptr;
};

// A record was written (recordNumber, 0-based) or could not be (-1). The slot
// is borrowed: read it under the recording file's lock; it is reused when the
// slots come round again.
struct RecordDone {
    const RecordSlot* slot = nullptr;
    int32_t recordNumber = -1;
};

}  // namespace msg

using FrameMessage = std::variant<msg::CloseView, msg::ViewActivated, msg::RecordDone>;
using FrameMailbox = Mailbox<FrameMessage>;

}  // namespace ondrix
