#pragma once

#include <cstdint>
#include <variant>

#include "engine/TraceMessage.h"
#include "platform/Mailbox.h"
#include "recording/CompletedRecord.h"

namespace ondrix {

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

// A record is on disk (recordNumber, 0-based) or is not in the file (-1),
// in the order the records were completed. It comes with its bytes, shared
// and never changed; a record not written comes without when records not
// written waited behind a slow disk beyond the write queue's bound.
struct RecordDone {
    SharedRecord record;
    int32_t recordNumber = -1;
};

// A snapshot view asks for record n (1-based), by a key, a button or its
// record box; the frame hands it to the views that follow it.
struct GoToRecord {
    int64_t n = 0;
};

}  // namespace msg

using FrameMessage =
    std::variant<msg::CloseView, msg::ViewActivated, msg::RecordDone, msg::GoToRecord>;
using FrameMailbox = Mailbox<FrameMessage>;

}  // namespace ondrix
