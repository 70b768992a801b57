#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lsl/StreamInfo.h"

namespace ondrix::lsl {

// Samples as protocol 1.10 puts them on the wire, in this machine's (little
// endian) byte order: tag 0x02, the timestamp as binary64, then the values
// (4 bytes each for float32/int32; for strings a length-width byte, the
// length and the bytes). Every sample carries its timestamp: a receiver's
// deduction restarts at each connection. Stateless functions; any thread.
class SampleEncoder {
  public:
    static void AppendFloat32(std::string& out, double timestamp, std::span<const float> values);
    static void AppendInt32(std::string& out, double timestamp, std::span<const int32_t> values);
    // One string per channel.
    static void AppendStrings(std::string& out, double timestamp,
                              std::span<const std::string_view> values);

    // The two samples that follow the handshake's response, which the
    // receiver checks bit for bit.
    static std::string TestPatterns(ChannelFormat format, int channelCount);

    static constexpr double kTestPatternTime = 123456.789;
};

}  // namespace ondrix::lsl
