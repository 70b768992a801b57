#pragma once

namespace ondrix {

// Messages a trace window's view thread gets from its own window.
enum ViewMessageId : int {
    kMsgViewSize = 0x0005,  // wParam width, lParam height of the plot area
};

}  // namespace ondrix
