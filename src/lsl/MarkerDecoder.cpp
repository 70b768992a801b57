/*
 * Turns the bytes of a marker feed into Marker values and keeps any undecoded tail in pending_
 * between calls. Each sample is a tag byte, then an 8-byte timestamp unless the tag is 0x01, then
 * either an int32 or a string whose length has a 1-, 2-, 4- or 8-byte width prefix. A sample that
 * is not complete yet is left whole for the next call, while a bad width or an oversized length
 * marks the decoder broken for good.
 */
#include "lsl/MarkerDecoder.h"

#include <cstring>

namespace ondrix::lsl {

namespace {

// memcpy reads the value at any offset in pending_, aligned or not, in the host's byte order.
template <class T>
T Raw(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

bool MarkerDecoder::Feed(std::string_view bytes, std::vector<Marker>& out) {
    // After a fault no more bytes are kept or decoded, so every later call returns false at once.
    if (broken_) return false;
    pending_.append(bytes);
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = at;
        const std::size_t size = pending_.size();
        if (at + 1 > size) break;
        // Any tag other than 0x01 is read as carrying its own timestamp.
        const bool deduced = pending_[at] == '\x01';
        ++at;
        double timestamp = 0;
        if (deduced) {
            // At a rate of 100 Hz and a previous stamp of 2.5, the deduced stamp is 2.51. At a
            // rate of 0 it stays 2.5.
            timestamp = nominalRate_ > 0 ? previous_ + 1.0 / nominalRate_ : previous_;
        } else {
            if (at + 8 > size) {
                // Rewinding to the tag keeps a partial sample whole in pending_, so the next call
                // decodes it from its first byte.
                at = start;
                break;
            }
            timestamp = Raw<double>(pending_.data() + at);
            at += 8;
        }
        Marker marker;
        marker.timestamp = timestamp;
        if (format_ == ChannelFormat::Int32) {
            if (at + 4 > size) {
                at = start;
                break;
            }
            marker.value = Raw<int32_t>(pending_.data() + at);
            marker.isText = false;
            marker.text = std::to_string(marker.value);
            at += 4;
        } else {
            if (at + 1 > size) {
                at = start;
                break;
            }
            const auto width = static_cast<unsigned char>(pending_[at]);
            if (width != 1 && width != 2 && width != 4 && width != 8) {
                // Markers decoded earlier in this same call stay in `out` even though false is
                // returned.
                broken_ = true;
                return false;
            }
            if (at + 1 + width > size) {
                at = start;
                break;
            }
            uint64_t length = 0;
            switch (width) {
                case 1:
                    length = Raw<uint8_t>(pending_.data() + at + 1);
                    break;
                case 2:
                    length = Raw<uint16_t>(pending_.data() + at + 1);
                    break;
                case 4:
                    length = Raw<uint32_t>(pending_.data() + at + 1);
                    break;
                default:
                    length = Raw<uint64_t>(pending_.data() + at + 1);
                    break;
            }
            // The length is checked before the size test, so a huge length cannot make the decoder
            // wait for bytes that will never come, or overflow the sum below.
            if (length > kMaxText) {
                broken_ = true;
                return false;
            }
            if (at + 1 + width + length > size) {
                at = start;
                break;
            }
            marker.text.assign(pending_.data() + at + 1 + width, length);
            at += 1 + width + length;
        }
        // previous_ moves only after a full sample is decoded, so a rewound sample does not shift
        // the base of the next deduced stamp.
        previous_ = timestamp;
        out.push_back(std::move(marker));
    }
    // Only consumed bytes are dropped. `at` is the start of the first incomplete sample, or the
    // end of the buffer.
    pending_.erase(0, at);
    return true;
}

}  // namespace ondrix::lsl
