/*
 * Serializes samples into a byte string for the data stream. Each Append call writes the timestamp
 * tag and binary64 stamp, then the channel values in native byte order, which the static_assert
 * below pins to little endian. String channels get a length prefix whose width grows to 1, 4 or 8
 * bytes as needed. TestPatterns builds the two fixed samples sent after the handshake through the
 * same Append functions, so they are encoded exactly as live samples are.
 */
#include "lsl/SampleEncoder.h"

#include <bit>
#include <cstring>
#include <vector>

namespace ondrix::lsl {

// Values are copied out with memcpy and raw spans in native order, so the build stops on any host
// whose order differs from the one announced.
static_assert(std::endian::native == std::endian::little,
              "the data service announces Byte-Order 1234");

namespace {

// Appends the sizeof(T) bytes of value as they lie in memory; a double adds 8 bytes, a uint8_t
// one.
template <class T>
void AppendRaw(std::string& out, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Every sample starts with this 9-byte header: the tag byte, then the 8-byte timestamp.
void AppendStamp(std::string& out, double timestamp) {
    out += '\x02';
    AppendRaw(out, timestamp);
}

}  // namespace

void SampleEncoder::AppendFloat32(std::string& out, double timestamp,
                                  std::span<const float> values) {
    AppendStamp(out, timestamp);
    out.append(reinterpret_cast<const char*>(values.data()), values.size_bytes());
}

void SampleEncoder::AppendInt32(std::string& out, double timestamp,
                                std::span<const int32_t> values) {
    AppendStamp(out, timestamp);
    out.append(reinterpret_cast<const char*>(values.data()), values.size_bytes());
}

void SampleEncoder::AppendStrings(std::string& out, double timestamp,
                                  std::span<const std::string_view> values) {
    AppendStamp(out, timestamp);
    for (std::string_view v : values) {
        // The prefix takes the narrowest width that holds the length: a 200-byte string gets tag
        // 0x01 and one length byte, a 300-byte string gets 0x04 and four bytes.
        const uint64_t length = v.size();
        if (length <= 0xff) {
            out += '\x01';
            AppendRaw(out, static_cast<uint8_t>(length));
        } else if (length <= 0xffffffffu) {
            out += '\x04';
            AppendRaw(out, static_cast<uint32_t>(length));
        } else {
            out += '\x08';
            AppendRaw(out, length);
        }
        out.append(v);
    }
}

std::string SampleEncoder::TestPatterns(ChannelFormat format, int channelCount) {
    std::string out;
    // Two samples, one built with offset 4 and one with offset 2.
    for (int offset : {4, 2}) {
        switch (format) {
            case ChannelFormat::Float32: {
                std::vector<float> v(static_cast<std::size_t>(channelCount));
                for (int k = 0; k < channelCount; ++k) {
                    // Even channels are positive and odd ones negative: with offset 4, channels 0
                    // to 3 hold 4, -5, 6, -7.
                    v[k] = static_cast<float>((k + offset) * (k % 2 == 0 ? 1 : -1));
                }
                AppendFloat32(out, kTestPatternTime, v);
                break;
            }
            case ChannelFormat::Int32: {
                std::vector<int32_t> v(static_cast<std::size_t>(channelCount));
                for (int k = 0; k < channelCount; ++k) {
                    const int32_t magnitude =
                        static_cast<int32_t>((int64_t{k} + 65537 + offset) % 2147483647);
                    v[k] = k % 2 == 0 ? magnitude : -magnitude;
                }
                AppendInt32(out, kTestPatternTime, v);
                break;
            }
            case ChannelFormat::String: {
                std::vector<std::string> texts;
                for (int k = 0; k < channelCount; ++k) {
                    // The text does not use offset, so both string samples carry "10", "-11",
                    // "12", ...
                    texts.push_back(std::to_string((k + 10) * (k % 2 == 0 ? 1 : -1)));
                }
                // The views point into texts, which stays alive until AppendStrings below has
                // copied them.
                std::vector<std::string_view> views(texts.begin(), texts.end());
                AppendStrings(out, kTestPatternTime, views);
                break;
            }
        }
    }
    return out;
}

}  // namespace ondrix::lsl
