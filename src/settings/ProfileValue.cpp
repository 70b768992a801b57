/*
 * Converts configuration values between text and binary form. Integers go through DecimalText and
 * are clamped to int. Strings are cut as if copied into a C buffer. Raw struct bytes become two
 * upper-case hex digits per byte followed by a one-byte sum. DecodeStruct checks the length, the
 * digits and the sum in a scratch buffer before it copies anything, so the caller's struct changes
 * only when all three pass.
 */
#include "settings/ProfileValue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/DecimalText.h"

namespace ondrix {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

int ProfileValue::ParseInt(std::string_view text) {
    const std::optional<int64_t> value = DecimalText::ReadLeadingInteger(text);
    // Text with no leading integer gives 0, not the caller's default; ProfileText::ReadInt handles
    // the empty value before calling.
    if (!value) return 0;
    return static_cast<int>(std::clamp<int64_t>(*value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

std::string ProfileValue::Cut(std::string_view text, std::size_t bufferSize) {
    // Zero is handled apart because bufferSize - 1 would wrap to the largest size_t and keep the
    // whole text.
    if (bufferSize == 0) return {};
    return std::string(text.substr(0, bufferSize - 1));
}

std::string ProfileValue::EncodeStruct(const void* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text;
    text.reserve(size * 2 + 2);
    uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
        // The sum wraps at 256: the bytes 0xFF and 0x02 give sum 0x01 and the text "FF0201".
        sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    text += kDigits[sum >> 4];
    text += kDigits[sum & 15];
    return text;
}

bool ProfileValue::DecodeStruct(std::string_view text, void* data, std::size_t size) {
    // n bytes need exactly 2n + 2 digits: 4 bytes give 10 characters.
    if (text.size() != size * 2 + 2) return false;
    // One extra slot, at index size, holds the stored sum.
    std::vector<uint8_t> bytes(size + 1);
    for (std::size_t i = 0; i <= size; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    if (sum != bytes[size]) return false;
    // A zero-size call never touches data.
    if (size > 0) std::memcpy(data, bytes.data(), size);
    return true;
}

}  // namespace ondrix
