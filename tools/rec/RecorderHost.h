#pragma once

#include <atomic>

#include "engine/EngineHost.h"

namespace ondrix {

class LabelTable;

// The engine's host in the recorder: it keeps the mode and flags the cycle
// last reported (for the progress lines) and gives the output rates and
// channel labels as the hardware panel would.
class RecorderHost : public EngineHost {
  public:
    // targetRate 0 keeps the amplifier's rate; labels may be null.
    RecorderHost(int targetRate, bool decimateTrigger, const LabelTable* labels);

    void ShowMode(int modeNumber) override { modeNumber_ = modeNumber; }
    void ShowFlags(int flags) override { flags_ = flags; }
    void RefreshChannelGrids() override {}
    void RefreshCommandStates() override {}
    void SetHardwarePanelEnabled(bool) override {}
    int DataOutputRate() const override;
    int StatusOutputRate() const override;
    std::string ChannelLabel(int position) const override;
    bool IsHardwareGrid(intptr_t) const override { return false; }

    // The mode number shown last; -1 until the cycle has shown one.
    int ModeNumber() const { return modeNumber_; }
    int Flags() const { return flags_; }
    // Starts from the mode the engine holds before any change is shown.
    void SetModeNumber(int modeNumber) { modeNumber_ = modeNumber; }

  private:
    int ModeRate() const;

    int targetRate_;
    bool decimateTrigger_;
    const LabelTable* labels_;
    std::atomic<int> modeNumber_{-1};
    std::atomic<int> flags_{0};
};

}  // namespace ondrix
