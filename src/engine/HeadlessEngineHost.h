#pragma once

#include <atomic>
#include <functional>

#include "engine/EngineHost.h"

namespace ondrix {

// The engine's host for programs without windows: it keeps the last mode and
// flags shown and works out the output rates the way the hardware panel does.
// Channels go by their position names unless a derived host knows labels.
class HeadlessEngineHost : public EngineHost {
  public:
    // targetRate 0 keeps the amplifier's rate; decimateTrigger lowers the
    // status channel's rate with the data.
    explicit HeadlessEngineHost(int targetRate = 0, bool decimateTrigger = false);

    void ShowMode(int modeNumber) override;
    void ShowFlags(int flags) override { flags_ = flags; }
    void RefreshChannelGrids() override {}
    void RefreshCommandStates() override {}
    void SetHardwarePanelEnabled(bool) override {}
    int DataOutputRate() const override;
    int StatusOutputRate() const override;
    std::string ChannelLabel(int position) const override;
    bool IsHardwareGrid(const void*) const override { return false; }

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
    // Decimation factors for data and status channels (1 = none).
    int DataFactor() const;
    int StatusFactor() const;

  private:
    int ModeRate() const;

    int targetRate_;
    bool decimateTrigger_;
    std::atomic<int> modeNumber_{-1};
    std::atomic<int> flags_{0};
    std::function<void(int)> modeListener_;
};

}  // namespace ondrix
