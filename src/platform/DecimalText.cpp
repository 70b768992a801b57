/*
 * Formats and reads decimal numbers independently of the C locale. Fixed and General go through
 * to_chars, Read is built on ReadLeading, and ReadLeadingInteger parses digits by hand with
 * saturation.
 */
#include "platform/DecimalText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ondrix::DecimalText {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// to_chars with a format and a precision writes what printf writes in the C
// locale; the buffer grows for the few values that need more room.
std::string ToChars(double value, std::chars_format format, int precision) {
    std::string text(64, '\0');
    while (true) {
        const auto result =
            std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
        if (result.ec == std::errc()) {
            text.resize(static_cast<std::size_t>(result.ptr - text.data()));
            return text;
        }
        // to_chars fails with no partial output when the buffer is short. Each retry makes it four
        // times larger (64, 256, 1024, ...) until the text fits.
        text.resize(text.size() * 4);
    }
}

}  // namespace

std::string Fixed(double value, int decimals) {
    // A negative count falls back to 6, the printf default.
    return ToChars(value, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
}

std::string General(double value, int significant) {
    return ToChars(value, std::chars_format::general, significant < 0 ? 6 : significant);
}

std::string Fixed(double value, int decimals, int width) {
    std::string text = Fixed(value, decimals);
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        // Pads on the left only. Text already as wide as `width`, or a `width` of 0 or less,
        // leaves it unchanged. For example, Fixed(3.14159, 2, 7) gives "   3.14".
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::optional<double> ReadLeading(std::string_view text, std::size_t* used) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars takes no sign of its own after ours, nor "inf", "nan" or hex.
    const bool digitFirst = pos < text.size() && IsDigit(text[pos]);
    // Requires a digit or a point followed by a digit, so "-", "+.", "inf" and "nan" are rejected
    // before from_chars sees them.
    const bool pointFirst = pos + 1 < text.size() && text[pos] == '.' && IsDigit(text[pos + 1]);
    if (!digitFirst && !pointFirst) return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value,
                                        std::chars_format::general);
    // Out-of-range input sets ec, and any non-finite result is refused as well.
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    // `used` counts from the start of `text`, sign included. For example, "-1.5e3x" gives -1500
    // with used = 6.
    if (used != nullptr) *used = static_cast<std::size_t>(result.ptr - text.data());
    return negative ? -value : value;
}

std::optional<double> Read(std::string_view text) {
    std::size_t used = 0;
    const std::optional<double> value = ReadLeading(text, &used);
    // Trailing characters of any kind, blanks included, make the whole text fail.
    if (!value || used != text.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> ReadLeadingInteger(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
    // Gathered on the negative side, which reaches one further.
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        const int digit = text[pos] - '0';
        // Clamps before value * 10 - digit could overflow. The value can only fall from here on,
        // so once it is clamped it stays at kLowest.
        value = value < (kLowest + digit) / 10 ? kLowest : value * 10 - digit;
    }
    if (negative) return value;
    // Negating kLowest would overflow, so a positive clamp returns max. For example,
    // "9223372036854775808" gives max, while "-9223372036854775808" gives kLowest exactly.
    return value == kLowest ? std::numeric_limits<int64_t>::max() : -value;
}

}  // namespace ondrix::DecimalText
