#pragma once

#include <cstddef>
#include <string_view>

namespace ondrix::Utf8Text {

// The longest start of `text` of at most `maxBytes` bytes that ends on a
// whole character: a cut never leaves half of a multi-byte sequence behind.
std::string_view WholePrefix(std::string_view text, std::size_t maxBytes);

}  // namespace ondrix::Utf8Text
