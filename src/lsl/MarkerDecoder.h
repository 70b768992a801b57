#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lsl/Marker.h"
#include "lsl/StreamInfo.h"

namespace ondrix::lsl {

// Cuts the byte stream of a one-channel marker feed (protocol 1.10, little
// endian) into markers, however the bytes are split across reads. A deduced
// timestamp (tag 0x01) repeats the previous one on an irregular stream and
// adds 1/rate on a regular one; the previous one starts at 0 on every feed.
// A string longer than kMaxText is taken as a broken feed.
// One thread at a time (the inlet's io thread).
class MarkerDecoder {
  public:
    static constexpr uint64_t kMaxText = 1 << 20;

    MarkerDecoder(ChannelFormat format, double nominalRate)
        : format_(format), nominalRate_(nominalRate) {}

    // Appends what could be decoded to `out`; false once the feed is broken.
    bool Feed(std::string_view bytes, std::vector<Marker>& out);

  private:
    ChannelFormat format_;
    double nominalRate_;
    double previous_ = 0;
    std::string pending_;
    bool broken_ = false;
};

}  // namespace ondrix::lsl
