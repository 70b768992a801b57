#pragma once

#include <QImage>
#include <array>
#include <cstdint>

namespace ondrix {

// The 16 trigger inputs as 2-pixel rows at the bottom of a plot: an input's
// colour while it is at its active level, dark grey otherwise.
class TriggerStrip {
  public:
    static constexpr int kHeight = 55;
    static constexpr uint32_t kInactive = 0x00323232;  // RGB(50,50,50)

    struct Params {
        int bottom = 0;         // bottom edge of the plot
        int64_t first = 0;      // screen position of s[0]
        int64_t perScreen = 1;  // status samples across the plot
        int plotWidth = 1;
        uint16_t trigAct = 0xFFFC;
        const std::array<uint32_t, 16>* colors = nullptr;  // 0x00BBGGRR
    };

    static int RowY(int bottom, int input) { return bottom - 52 + 3 * input + 2 * (input / 8); }
    // Draws over the status values s[0 ... count - 1] into the image.
    static void Draw(QImage& image, const uint16_t* s, int count, const Params& p);
};

}  // namespace ondrix
