#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ondrix {

// Generalised cosine window chosen by name: "Nuttall", "BlackmanHarris",
// "Blackman"; any other name (case matters) gives Hamming.
class CosineWindow {
  public:
    // Throws ErrorText "Invalid Window length" for a length outside 0 ... 65535.
    CosineWindow(int32_t length, std::string_view name);

    int32_t Length() const { return static_cast<int32_t>(values.size()); }
    std::span<const double> Values() const { return values; }

    // Outside the window the value is 0, so callers may read past either end.
    double operator[](int64_t i) const {
        return i >= 0 && i < Length() ? values[static_cast<size_t>(i)] : 0.0;
    }

  private:
    std::vector<double> values;
};

}  // namespace ondrix
