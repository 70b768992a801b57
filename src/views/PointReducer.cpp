#include "views/PointReducer.h"

#include <algorithm>
#include <cstdlib>

namespace ondrix {

void PointReducer::Reserve(int plotWidth) {
    const std::size_t needed = static_cast<std::size_t>(std::max(0, plotWidth) + 2) * 2 + 2;
    if (points_.size() < needed) points_.resize(needed);
}

void PointReducer::Emit(int x, int y) {
    // A repeated point is a zero-length segment, after which the painter
    // leaves out the first pixel of the next one.
    if (used_ > 0 && points_[used_ - 1] == QPoint(x, y)) return;
    // Columns can only number plotWidth + 1 here; the guard keeps a caller's
    // wrong width from writing past the buffer.
    if (used_ < static_cast<int>(points_.size())) points_[used_++] = QPoint(x, y);
}

void PointReducer::EmitColumn(int column, int low, int high, int next, const TraceGeometry& g) {
    if (low == high) {
        Emit(column, g.Y(low));
        return;
    }
    // The far extreme first, so the line leaves the column near the next value.
    const bool highFarther = std::abs(high - next) > std::abs(low - next);
    Emit(column, g.Y(highFarther ? high : low));
    Emit(column, g.Y(highFarther ? low : high));
}

std::span<const QPoint> PointReducer::Reduce(const int32_t* v, int count, const TraceGeometry& g) {
    used_ = 0;
    if (count <= 0) return {};
    int column = g.X(0);
    int dy = g.Dy(v[0]);
    Emit(column, g.Y(dy));
    int low = dy;
    int high = dy;
    for (int j = 1; j < count; ++j) {
        const int x = g.X(j);
        dy = g.Dy(v[j]);
        if (x == column) {
            low = std::min(low, dy);
            high = std::max(high, dy);
            continue;
        }
        EmitColumn(column, low, high, dy, g);
        column = x;
        low = high = dy;
    }
    // The last column's extent too: the next block starts that column afresh
    // from its repeated value, so a peak here would otherwise never be drawn.
    if (low != high) EmitColumn(column, low, high, dy, g);
    Emit(g.X(count - 1), g.Y(dy));
    return {points_.data(), static_cast<std::size_t>(used_)};
}

}  // namespace ondrix
