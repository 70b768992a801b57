#pragma once

#include <atomic>
#include <functional>

#include "engine/EngineHost.h"

namespace ondrix {

// The engine's host for programs without windows: it keeps the last mode and
// flags shown. The output rates and labels come from the session's hardware
// model, as in the window.
class HeadlessEngineHost : public EngineHost {
  public:
    void ShowMode(int modeNumber) override;
    void ShowFlags(int flags) override { flags_ = flags; }
    void RefreshChannelGrids() override {}
    void RefreshCommandStates() override {}
    void SetHardwarePanelEnabled(bool) override {}

    // Called on the timer thread after each mode change (e.g. to post new
    // channel counts to the program's own loop).
    void SetModeListener(std::function<void(int modeNumber)> listener) {
        modeListener_ = std::move(listener);
    }
    // The mode number shown last; -1 until the cycle has shown one.
    int ModeNumber() const { return modeNumber_; }
    int Flags() const { return flags_; }
    // Starts from the mode the engine holds before any change is shown; the
    // listener is not called.
    void SetModeNumber(int modeNumber) { modeNumber_ = modeNumber; }

  private:
    std::atomic<int> modeNumber_{-1};
    std::atomic<int> flags_{0};
    std::function<void(int)> modeListener_;
};

}  // namespace ondrix
