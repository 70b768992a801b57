#pragma once

#include <chrono>

namespace ondrix {

// What the engine tells the window that holds it (the hardware panel, the
// status bar and the frame's command states); the rates and labels of its
// channel list come from an OutputLayout instead. The cycle calls these on
// the timer thread: implementations post to their windows and never wait.
class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // A new speed mode number (-1 = disconnected) for the panel and status bar.
    virtual void ShowMode(int modeNumber) = 0;
    // Battery (bit 2) and CMS (bit 0) flags for the panel and status bar.
    virtual void ShowFlags(int flags) = 0;
    // Redraw the hardware panel's channel grid: offset levels changed.
    virtual void RefreshChannelGrids() = 0;
    // Refresh the enabled and ticked states of the frame's commands.
    virtual void RefreshCommandStates() = 0;
    // Enable or disable the hardware panel while acquisition runs.
    virtual void SetHardwarePanelEnabled(bool enabled) = 0;

    // What Go asks of the window around it. Hosts without views or a message
    // loop keep the defaults.

    // Open a new snapshot or oscilloscope view (it joins the view lists).
    virtual void OpenSnapshotView() {}
    virtual void OpenOscilloscopeView() {}
    // Call AcquisitionControl::RetryStop() after `delay` without blocking
    // this thread; false when the host cannot, and the caller retries itself.
    virtual bool ScheduleStopRetry(std::chrono::milliseconds delay) {
        (void)delay;
        return false;
    }
};

}  // namespace ondrix
