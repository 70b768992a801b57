#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/HighPassCoeffs.h"
#include "dsp/LowPassCoeffs.h"
#include "dsp/TraceFilterState.h"

namespace ondrix {

// High-pass then low-pass of what a view draws, never of what is recorded.
// Owned and used by one view's thread only.
class DisplayFilter {
  public:
    // How a value moves the filter history.
    enum class Step {
        Advance,  // the next sample
        Repeat,   // the previous sample again: recomputes, history unchanged
        Restart,  // start as if this value had been seen forever
    };

    const HighPassCoeffs& HighPass() const { return hp; }
    const LowPassCoeffs& LowPass() const { return lp; }
    bool ResetPending() const { return reset; }
    int Traces() const { return static_cast<int>(states.size()); }

    // A filter-list change looks up that one record; the next block restarts.
    void SetLowPass(int index, int rate);
    void SetHighPass(int index, int rate);
    // A rate or window-length change: zeroed history for the new trace layout.
    void Rebuild(int traces, int lowPassIndex, int highPassIndex, int rate);

    // One live block of a trace, in place. Its first value repeats the last
    // value of the previous block, so it only advances after a reset.
    void FilterBlock(int trace, std::span<int32_t> values);
    // Called once every trace has had the block.
    void EndBlock() { reset = false; }

    // A whole snapshot trace, in place, restarting at its first value.
    void FilterTrace(std::span<int32_t> values) const;

    static int32_t Apply(const HighPassCoeffs& hp, const LowPassCoeffs& lp, TraceFilterState& state,
                         int32_t value, Step step);

  private:
    HighPassCoeffs hp;
    LowPassCoeffs lp;
    bool reset = false;
    std::vector<TraceFilterState> states;
};

}  // namespace ondrix
