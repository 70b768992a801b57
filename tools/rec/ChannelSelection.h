#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/ChannelStateMap.h"

namespace ondrix {

// A channel list typed by the operator, such as "A1-A32,EXG1-EXG8": items
// separated by commas, each a channel name or a range of two names. Names are
// A1 ... H32 (electrode e of module A ... H, also written A01) and EXG1 ...
// EXG384 (also EXT or Ext: the positions from 256 on, shared by the extra
// inputs and by pin channels past 256). Letters may be lower case.
class ChannelSelection {
  public:
    // The map with every named position on; nothing and a reason when the
    // list does not parse.
    static std::optional<ChannelStateMap> Parse(std::string_view list, std::string& error);
    // Channel position 0 ... 639 of one name.
    static std::optional<int> Position(std::string_view name);
};

}  // namespace ondrix
