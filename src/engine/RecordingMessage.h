#pragma once

#include <cstdint>

#include "platform/Mailbox.h"

namespace ondrix {

class ChannelList;

namespace msg {

// A batch for the recording thread: `count` new values per data channel in
// `channels`, which is borrowed and read under the engine's data lock.
struct NewBatch {
    int32_t count = 0;
    const ChannelList* channels = nullptr;
    int64_t first = 0;  // the run's sample the first new value is
};

}  // namespace msg

using RecordingMailbox = Mailbox<msg::NewBatch>;

}  // namespace ondrix
