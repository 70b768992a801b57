#pragma once

#include <string>

namespace ondrix {

class LabelTable;

// The display name of a channel: its label when it has one (at most 7
// characters), else its position name (A01 ... H32, Ext1 ... Ext8).
// module 8 is the row of extra (EXG) inputs.
std::string ChannelLabel(int electrode, int module, const LabelTable* labels);
std::string ChannelLabelOfSlot(int slot, const LabelTable* labels);

}  // namespace ondrix
