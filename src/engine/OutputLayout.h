#pragma once

#include <string>

namespace ondrix {

// The rates and names the channel list is built with: what the hardware
// layout (the "Decimate to" choice, the amplifier's mode) and the label table
// say. The engine asks on the timer thread and on the thread that rebuilds
// the list; implementations answer from values published for those threads
// and never wait.
class OutputLayout {
  public:
    virtual ~OutputLayout() = default;

    // Rates after decimation, in Hz.
    virtual int DataOutputRate() const = 0;
    virtual int StatusOutputRate() const = 0;
    // Display label of a channel position 0 ... 639.
    virtual std::string ChannelLabel(int position) const = 0;
};

// Why the channel list is to be rebuilt. A selection changed in any grid but
// the hardware panel's (a grid that only shows channels) leaves it as it is.
enum class ListChange { Layout, HardwareGrid, OtherGrid };

}  // namespace ondrix
