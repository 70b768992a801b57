/*
 * Keeps the pixels in a shared vector that is wider than the image by the slack, and rebuilds the
 * QImage view over it at each change of origin. Each view holds its own reference to the vector,
 * so an old view outlives a Reset. A scroll only moves the origin until the slack is used up; then
 * each row's kept columns are moved back to column 0.
 */
#include "views/ScrollImage.h"

#include <algorithm>
#include <cstring>

namespace ondrix {

namespace {

// A view holds the buffer, so a copy of it never points into freed memory.
void ReleaseBuffer(void* info) {
    delete static_cast<std::shared_ptr<std::vector<QRgb>>*>(info);
}

}  // namespace

void ScrollImage::Reset(int width, int height, int slack, QRgb fill) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    stride_ = width_ + std::max(0, slack);
    origin_ = 0;
    buffer_ = std::make_shared<std::vector<QRgb>>(
        static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), fill);
    MakeView();
}

bool ScrollImage::ScrollLeft(int shift) {
    if (shift <= 0) return false;
    // With width 100 and slack 50, shifts move the origin up to 50 before any pixel has to move.
    if (origin_ + shift <= stride_ - width_) {
        origin_ += shift;
        MakeView();
        return false;
    }
    const int keep = std::max(0, width_ - shift);
    QRgb* data = buffer_->data();
    for (int y = 0; y < height_; ++y) {
        QRgb* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
        if (keep > 0) {
            // Four bytes per RGB32 pixel; the source and destination overlap, hence memmove.
            std::memmove(row, row + origin_ + shift, static_cast<std::size_t>(keep) * 4);
        }
    }
    origin_ = 0;
    MakeView();
    return true;
}

void ScrollImage::Restart() {
    if (origin_ == 0) return;
    origin_ = 0;
    MakeView();
}

void ScrollImage::MakeView() {
    // The heap copy of the shared pointer is freed by ReleaseBuffer once the last QImage sharing
    // this view is gone.
    auto* hold = new std::shared_ptr<std::vector<QRgb>>(buffer_);
    view_ = QImage(reinterpret_cast<const uchar*>(buffer_->data() + origin_), width_, height_,
                   static_cast<qsizetype>(stride_) * 4, QImage::Format_RGB32, ReleaseBuffer, hold);
}

}  // namespace ondrix
