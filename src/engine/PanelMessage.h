#pragma once

#include <variant>

#include "platform/Mailbox.h"

namespace ondrix {

// What a view's control panel is sent, by the acquisition cycle and by its
// own channel grids.
namespace msg {

// The channel selection or the amplifier's channel layout changed: the panel
// repaints its grids and hands its trace window a new layout.
struct SelectionChanged {};

}  // namespace msg

using PanelMessage = std::variant<msg::SelectionChanged>;
using PanelMailbox = Mailbox<PanelMessage>;

}  // namespace ondrix
