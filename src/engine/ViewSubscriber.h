#pragma once

#include <vector>

#include "engine/PanelMessage.h"
#include "engine/TraceMessage.h"

namespace ondrix {

// One open view (a trace window and its control panel) as the acquisition
// cycle and Go see it.
//
// Threads and locks: the engine's view list (AcquisitionEngine::Views) is
// changed by the window thread and read by the cycle's thread (data, grid
// redraws, Stop) and by the window thread (Go, channel counts, list
// rebuilds), always under AcquisitionEngine::ViewListLock. Every method here
// is called with that lock held, from either thread: each returns at once,
// handing work for widgets to the window thread, and never waits for it. A
// view is taken out of the list under the lock before it goes away.
class ViewSubscriber {
  public:
    virtual ~ViewSubscriber() = default;

    // True for a view of the live signal (an oscilloscope view), false for a
    // view of the open file (a snapshot view).
    virtual bool ShowsLiveSignal() const = 0;
    // False once its trace window is gone: the live data passes it by.
    virtual bool TraceWindowOpen() const { return true; }

    // Data, rate, test and set-up messages for its trace window.
    virtual void PostTrace(const TraceMessage& message) = 0;
    // Messages for its control panel.
    virtual void PostPanel(const PanelMessage& message) = 0;
    // Both channel grids of its panel, at once.
    virtual void RedrawGrids() = 0;
    // New pin and extra channel counts for both grids.
    virtual void SetChannelCounts(int pins, int extras) = 0;
    // A file view at Go: back to the live labels, channel states and counts,
    // whatever file it showed before.
    virtual void TakeLiveChannelSet(int pins, int extras) = 0;
};

// The engine's list of open views, in the order they were opened; the views
// are owned by the window that made them.
using ViewSubscriberList = std::vector<ViewSubscriber*>;

}  // namespace ondrix
