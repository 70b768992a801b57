#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/BipolarPair.h"
#include "settings/ChannelStateMap.h"
#include "views/ChannelSet.h"

namespace ondrix {

// What one channel position contributes to the traces.
struct ChannelSlot {
    bool isReference = false;
    int displayNumber = 0;         // 1-based among the displayed positions; 0 not shown
    std::vector<int> bipolarUses;  // +k first channel of pair k, -k second (k 1-based)

    bool Used() const { return isReference || displayNumber > 0 || !bipolarUses.empty(); }
};

// The traces of a view: monopolar rows in position order, then one row per
// pair in list order. Built by the panel from its maps and pairs, and handed
// to the trace window as a whole.
class TraceLayout {
  public:
    void Build(const uint8_t* displayMap, const uint8_t* referenceMap,
               const std::vector<BipolarPair>& pairs, bool showBipolar, const ChannelSet& set);

    int NDisplay() const { return nDisplay_; }
    int NReference() const { return nReference_; }
    int NBipolar() const { return nBipolar_; }
    int NTraces() const { return nDisplay_ + nBipolar_; }
    const ChannelSlot& Slot(int position) const { return slots_[position]; }
    // One text per trace; empty for a pair that cannot be formed.
    const std::vector<std::string>& Labels() const { return labels_; }
    // Whether trace d has data (a pair lacking a channel keeps its band only).
    bool Drawn(int trace) const { return drawn_[trace]; }

  private:
    std::array<ChannelSlot, kChannelPositions> slots_{};
    std::vector<std::string> labels_;
    std::vector<bool> drawn_;
    int nDisplay_ = 0;
    int nReference_ = 0;
    int nBipolar_ = 0;
};

}  // namespace ondrix
