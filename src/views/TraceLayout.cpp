/*
 * Turns the display and reference maps and the bipolar pair list into per-position slots plus one
 * label and one drawn flag per trace. Build resets everything first, so it can be called again
 * whenever the maps, pairs or channel set change.
 */
#include "views/TraceLayout.h"

#include "settings/ChannelLabel.h"

namespace ondrix {

void TraceLayout::Build(const uint8_t* displayMap, const uint8_t* referenceMap,
                        const std::vector<BipolarPair>& pairs, bool showBipolar,
                        const ChannelSet& set) {
    slots_ = {};
    labels_.clear();
    drawn_.clear();
    nDisplay_ = 0;
    nReference_ = 0;
    // Unusable positions get no role at all, and a null map marks nothing. Display numbers follow
    // position order: if only positions 2 and 5 are shown, position 5 gets number 2.
    for (int p = 0; p < kChannelPositions; ++p) {
        if (!set.Usable(p)) continue;
        ChannelSlot& slot = slots_[p];
        if (referenceMap != nullptr && referenceMap[p] != 0) {
            slot.isReference = true;
            ++nReference_;
        }
        if (displayMap != nullptr && displayMap[p] != 0) {
            slot.displayNumber = ++nDisplay_;
            labels_.push_back(ChannelLabelOfSlot(p, set.labels));
            drawn_.push_back(true);
        }
    }
    // A pair that cannot be formed keeps its band, so the others stay in list
    // order with their own names.
    nBipolar_ = showBipolar ? static_cast<int>(pairs.size()) : 0;
    for (int k = 1; k <= nBipolar_; ++k) {
        const BipolarPair& pair = pairs[k - 1];
        const auto ok = [&](int p) {
            // A pair needs both positions in range, usable and active; the display and reference
            // maps play no part.
            return p >= 0 && p < kChannelPositions && set.Usable(p) && set.Active(p);
        };
        const bool formed = ok(pair.first) && ok(pair.second);
        if (formed) {
            slots_[pair.first].bipolarUses.push_back(k);
            slots_[pair.second].bipolarUses.push_back(-k);
        }
        labels_.push_back(formed ? pair.Name() : std::string());
        drawn_.push_back(formed);
    }
}

}  // namespace ondrix
