#pragma once

#include <QPoint>
#include <cstdint>
#include <span>
#include <vector>

namespace ondrix {

// Where the values of one trace stretch land, and how they scale.
struct TraceGeometry {
    int64_t pos = 0;        // screen position of the stretch's first value
    int64_t perScreen = 1;  // samples across the plot
    int plotWidth = 1;
    int height = 0;  // plot height; points stay 10 pixels inside it
    int y0 = 0;      // centre line
    int band = 0;
    int scale = 1;     // counts per band
    int32_t zero = 0;  // value drawn on the centre line

    int X(int j) const { return static_cast<int>((pos + j) * plotWidth / perScreen); }
    int Dy(int32_t v) const {
        return static_cast<int>((static_cast<int64_t>(zero) - v) * band / scale);
    }
    int Y(int dy) const {
        const int64_t y = static_cast<int64_t>(y0) + dy;
        if (y > height) return height - 10;
        if (y < 0) return 10;
        return static_cast<int>(y);
    }
};

// At most two points per pixel column plus the two ends, so drawing costs
// follow the plot width and not the sample count.
class PointReducer {
  public:
    static constexpr int kMinPoints = 8192;

    // The buffer holds every point a plot of this width can need.
    void Reserve(int plotWidth);
    std::span<const QPoint> Reduce(const int32_t* values, int count, const TraceGeometry& g);

  private:
    void Emit(int x, int y);
    void EmitColumn(int column, int low, int high, int next, const TraceGeometry& g);

    std::vector<QPoint> points_ = std::vector<QPoint>(kMinPoints);
    int used_ = 0;
};

}  // namespace ondrix
