#pragma once

#include "platform/CriticalSection.h"
#include "views/TraceRenderer.h"

namespace ondrix {

// The drawing of one trace window: the view thread draws into it and the
// window copies it out, both under the view lock.
struct TraceScreen {
    CriticalSection viewLock;
    TraceRenderer renderer;  // guarded by viewLock
};

}  // namespace ondrix
