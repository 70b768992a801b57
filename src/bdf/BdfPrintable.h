#pragma once

namespace ondrix {

// Header text is printable ASCII only; a label or text from elsewhere that
// holds any other byte must not leave it in the file.
constexpr char BdfPrintable(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x7E ? c : '_';
}

}  // namespace ondrix
