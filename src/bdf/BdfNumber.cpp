/*
 * Parsers for BDF header number fields that work by explicit character tests. ReadCount checks the
 * strict shape of a count and then hands the digit conversion to ReadLeadingInteger.
 * ReadRecordDuration turns one comma into a point and then goes through ReadLeadingDecimal, which
 * skips blanks and passes the rest to DecimalText.
 */
#include "bdf/BdfNumber.h"

#include <limits>
#include <string>

#include "platform/DecimalText.h"

namespace ondrix {

namespace {

// The six characters that isspace accepts in the C locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

}  // namespace

std::optional<int64_t> ReadLeadingInteger(std::string_view text) {
    std::size_t pos = SkipBlanks(text, 0);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
    int64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        const int digit = text[pos] - '0';
        // The check runs before multiplying, so value * 10 + digit never passes the int64 maximum:
        // with value 922337203685477580, digit 7 still fits but digit 8 fails.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<int64_t> ReadCount(std::string_view text) {
    std::size_t pos = SkipBlanks(text, 0);
    // A sign is refused here, although ReadLeadingInteger would accept one.
    if (pos >= text.size() || !IsDigit(text[pos])) return std::nullopt;
    const std::optional<int64_t> value = ReadLeadingInteger(text.substr(pos));
    if (!value) return std::nullopt;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    // Only blanks may follow the digits: " 12 " gives 12, while "12x" and "1 2" give nothing.
    return SkipBlanks(text, pos) == text.size() ? value : std::nullopt;
}

std::optional<double> ReadLeadingDecimal(std::string_view text) {
    return DecimalText::ReadLeading(text.substr(SkipBlanks(text, 0)));
}

std::optional<double> ReadRecordDuration(std::string_view field) {
    std::string text(field);
    const std::size_t comma = text.find(',');
    // Only a lone comma between two digits, with no point anywhere in the text, is taken as the
    // decimal point, so "0,500" becomes "0.500" and "1," is left as written.
    if (comma != std::string::npos && text.find('.') == std::string::npos && comma > 0 &&
        IsDigit(text[comma - 1]) && comma + 1 < text.size() && IsDigit(text[comma + 1])) {
        text[comma] = '.';
    }
    return ReadLeadingDecimal(text);
}

}  // namespace ondrix
