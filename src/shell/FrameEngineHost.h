#pragma once

#include "session/SessionHost.h"

namespace ondrix {

class CMainFrame;

// The engine's way into the main window. The cycle calls it on the timer
// thread, so everything that touches a window is posted to the frame's thread
// and nothing here waits.
class FrameEngineHost : public EngineHost {
  public:
    explicit FrameEngineHost(CMainFrame& frame) : frame_(frame) {}

    void ShowMode(int modeNumber) override;
    void ShowFlags(int flags) override;
    void RefreshChannelGrids() override;
    void RefreshCommandStates() override;
    void SetHardwarePanelEnabled(bool enabled) override;
    void OpenSnapshotView() override;
    void OpenOscilloscopeView() override;
    bool ScheduleStopRetry(std::chrono::milliseconds delay) override;

  private:
    CMainFrame& frame_;
};

}  // namespace ondrix
