#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrix {

// What the live signal stream says about itself in its <desc>: one entry per
// streamed channel in the file's order (the status channel left out), and
// the acquisition it comes from.
struct StreamDescription {
    struct Channel {
        std::string label;
        int channelIndex = 0;  // 0-255 electrodes, 256 and above the touchproof inputs
    };
    std::vector<Channel> channels;
    std::string amplifier;  // the amplifier's name
    int speedMode = 0;
    std::string reference;  // how the signal is referenced, as the operator reads it

    // The inner XML of <desc>: <channels> with label, unit (microvolts) and
    // the type the BIDS export gives the channel, then <acquisition> with the
    // amplifier, the speed mode and the reference. Every text is escaped.
    std::string DescXml() const;

    // A source id that stays the same while the amplifier, its speed mode
    // and the channel set do, so that inlets recover across runs, and
    // changes when they change: "ondrix-" and 16 hex digits of a hash.
    std::string SourceId() const;
    static constexpr std::string_view kSourcePrefix = "ondrix-";
};

}  // namespace ondrix
