#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondrix::lsl {

// The reply to a clock probe "LSL:timedata\r\n<wave_id> <t0>\r\n":
// " <wave_id> <t0> <t1> <t2>", t0 echoed, t1 the receipt and t2 the reply
// time on LslClock. Line ends may be bare LF. Pure; any thread.
class TimeSyncResponder {
  public:
    // Empty when `request` is not a well-formed probe.
    static std::optional<std::string> Answer(std::string_view request, double received,
                                             double sending);
};

}  // namespace ondrix::lsl
