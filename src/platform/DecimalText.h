#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrix {

// Decimal numbers as files, the configuration and printed reports carry them:
// a point before the fraction and no grouping, whatever locale the process
// runs in (the window's toolkit sets the C library's from the environment, and
// printf and strtod follow it).
namespace DecimalText {

// Like printf "%.*f" in the C locale.
std::string Fixed(double value, int decimals);

// Like printf "%.*g" in the C locale.
std::string General(double value, int significant);

// Like printf "%*.*f" in the C locale: right-aligned in `width` characters.
std::string Fixed(double value, int decimals, int width);

// A finite number at the very start of `text` (no blanks skipped): an
// optional sign, digits with an optional '.' fraction, an optional exponent.
// `used` gets the number of characters read. Empty when there is none.
std::optional<double> ReadLeading(std::string_view text, std::size_t* used = nullptr);

// The whole of `text` is one such number.
std::optional<double> Read(std::string_view text);

// A whole number as hand-edited values hold it: blanks (space, tab), an
// optional sign, decimal digits up to the first other character. Digits past
// the 64-bit range hold the value at that range's end, so a huge number stays
// past every narrower range on its own side. Empty when no digit follows.
std::optional<int64_t> ReadLeadingInteger(std::string_view text);

}  // namespace DecimalText

}  // namespace ondrix
