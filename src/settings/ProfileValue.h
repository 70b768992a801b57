#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrix {

// The text forms of configuration values: decimal integers, texts cut to a
// buffer, and struct values as hex bytes followed by their sum.
class ProfileValue {
  public:
    // Leading blanks, an optional sign, decimal digits up to the first other
    // character; 0 without digits. A value past the range of int is held to
    // the end on its side.
    static int ParseInt(std::string_view text);

    // At most bufferSize - 1 characters survive, as in a C buffer with its
    // terminator.
    static std::string Cut(std::string_view text, std::size_t bufferSize);

    static std::string EncodeStruct(const void* data, std::size_t size);
    // False on a wrong length, a non-hex digit or a wrong sum; data is then
    // left untouched.
    static bool DecodeStruct(std::string_view text, void* data, std::size_t size);
};

}  // namespace ondrix
