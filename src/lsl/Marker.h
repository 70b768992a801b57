#pragma once

#include <cstdint>
#include <string>

namespace ondrix::lsl {

// One marker as it arrived: the text of a string marker, or the value of an
// int32 one (then `text` is its decimal form too).
struct Marker {
    std::string text;
    int32_t value = 0;
    bool isText = true;
    double timestamp = 0;  // on the sender's clock
};

}  // namespace ondrix::lsl
