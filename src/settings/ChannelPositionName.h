#pragma once

#include <string>

namespace ondrix {

// The name of a channel position: A01 ... H32 (and a01 ... beyond H), Ext1 ...
// Ext8 for module 8, the row of extra (EXG) inputs; empty past the letters.
std::string ChannelPositionName(int electrode, int module);

}  // namespace ondrix
