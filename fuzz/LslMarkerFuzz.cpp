#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lsl/MarkerDecoder.h"

// A marker feed's bytes as any peer may send them, cut into reads at the
// points the input names: the first byte picks the format and the rate, the
// second the size of the reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto format =
        (data[0] & 1) != 0 ? ondrix::lsl::ChannelFormat::String : ondrix::lsl::ChannelFormat::Int32;
    const double rate = (data[0] & 2) != 0 ? 100.0 : 0.0;
    const std::size_t step = 1 + data[1] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    ondrix::lsl::MarkerDecoder decoder(format, rate);
    std::vector<ondrix::lsl::Marker> markers;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        if (!decoder.Feed(bytes.substr(at, step), markers)) break;
    }
    for (const auto& marker : markers) {
        if (marker.text.size() > ondrix::lsl::MarkerDecoder::kMaxText) __builtin_trap();
    }
    return 0;
}
