#pragma once

#include <string>
#include <string_view>

namespace ondrix {

// Patient and investigation codes name subfolders and files. The codes stay
// as typed in the header; this turns one into a single path component that
// cannot leave the data folder: '/', '\\' and NUL become '_', and a whole
// "." or ".." becomes underscores.
std::string SafePathComponent(std::string_view code);

}  // namespace ondrix
