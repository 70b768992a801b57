#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace ondrix {

// Asks the operator for a colour, starting from the current one (0x00BBGGRR).
// Empty when the choice was cancelled: the caller then changes nothing.
// Tests answer it without a window.
class ColorChooser {
  public:
    virtual ~ColorChooser() = default;
    virtual std::optional<uint32_t> Choose(QWidget* parent, uint32_t current) = 0;
};

}  // namespace ondrix
