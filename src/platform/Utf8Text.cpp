#include "platform/Utf8Text.h"

namespace ondrix::Utf8Text {

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string_view WholePrefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t cut = maxBytes;
    // The byte after the cut continues a character: that character goes.
    while (cut > 0 && IsContinuation(text[cut])) --cut;
    return text.substr(0, cut);
}

}  // namespace ondrix::Utf8Text
