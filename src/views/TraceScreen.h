#pragma once

#include "platform/CriticalSection.h"
#include "views/SnapRenderer.h"
#include "views/TraceRenderer.h"

namespace ondrix {

// The drawing of one trace window: the view thread draws into it and the
// window copies it out, both under the view lock. A live view draws with
// the renderer, a snapshot view with snap.
struct TraceScreen {
    CriticalSection viewLock;
    TraceRenderer renderer;  // guarded by viewLock
    SnapRenderer snap;       // guarded by viewLock
    bool snapshot = false;   // set before the view's thread starts

    const QImage& Window() const { return snapshot ? snap.Window() : renderer.Window(); }
    int Height() const { return snapshot ? snap.Height() : renderer.Height(); }
    uint32_t Background() const { return snapshot ? snap.Background() : renderer.Background(); }
};

}  // namespace ondrix
