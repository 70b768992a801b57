#pragma once

#include <cstdint>
#include <variant>

#include "platform/Mailbox.h"
#include "recording/CompletedRecord.h"

namespace ondrix {

// What the recording thread sends the main window.
namespace msg {

// A record is on disk (recordNumber, 0-based) or is not in the file (-1),
// in the order the records were completed. It comes with its bytes, shared
// and never changed; a record not written comes without when records not
// written waited behind a slow disk beyond the write queue's bound.
struct RecordDone {
    SharedRecord record;
    int32_t recordNumber = -1;
};

}  // namespace msg

using FrameMessage = std::variant<msg::RecordDone>;
using FrameMailbox = Mailbox<FrameMessage>;

}  // namespace ondrix
