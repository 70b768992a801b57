#pragma once

#include <cstdint>

namespace ondrix {

// Who put an annotation into the file from outside: each is told apart in
// the count of those the file could not keep.
enum class AnnotationSource : uint8_t {
    MarkerStream,  // a marker followed on the network
    Command,       // an operator's or a script's command
};
inline constexpr int kAnnotationSources = 2;

}  // namespace ondrix
