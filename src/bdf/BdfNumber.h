#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrix {

// Numbers in BDF header fields. Parsing ignores the process locale, which the
// GUI sets from the environment.

// Like "%ld": leading blanks, a sign, at least one digit; whatever follows the
// digits is ignored. Empty when no digit is found or the value does not fit.
std::optional<int64_t> ReadLeadingInteger(std::string_view text);

// A count field: blanks, digits, blanks and nothing else; no sign.
std::optional<int64_t> ReadCount(std::string_view text);

// Like "%lf": leading blanks, then a finite decimal number; the rest is ignored.
std::optional<double> ReadLeadingDecimal(std::string_view text);

// The record duration field, read like ReadLeadingDecimal. Writers that
// followed a comma-decimal locale left "0,500" there: that comma is taken as
// the decimal point, so the records get their true length and not 0 or 1 s.
std::optional<double> ReadRecordDuration(std::string_view field);

}  // namespace ondrix
