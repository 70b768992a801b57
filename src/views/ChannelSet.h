#pragma once

#include <cstdint>

namespace ondrix {

class LabelTable;

// The channels a view can show: the labels, the availability and activity
// maps (640 state bytes each, 0 = no; null = every position), the electrode
// count and whether EXG inputs are fitted. Everything is borrowed.
struct ChannelSet {
    const LabelTable* labels = nullptr;
    const uint8_t* available = nullptr;
    const uint8_t* active = nullptr;
    int count = 0;
    bool exg = false;

    bool Present(int p) const { return (p >= 0 && p < count) || (exg && p >= 256 && p < 264); }
    bool Available(int p) const { return available == nullptr || available[p] != 0; }
    bool Active(int p) const { return active == nullptr || active[p] != 0; }
    bool Usable(int p) const { return Present(p) && Available(p); }
};

}  // namespace ondrix
