#pragma once

#include <QImage>
#include <memory>
#include <vector>

namespace ondrix {

// An RGB32 image that scrolls left without moving its pixels: what it shows
// slides right over a wider buffer, and only once the room beyond is used up
// are the rows moved back to the buffer's start.
class ScrollImage {
  public:
    // A new image, each side at least 1, filled with `fill`, with `slack`
    // columns of room to slide into.
    void Reset(int width, int height, int slack, QRgb fill);

    // Stays valid for as long as any copy of it lives, and follows later
    // drawing: copy() it to keep a picture.
    const QImage& Image() const { return view_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    QRgb* Row(int y) { return buffer_->data() + Offset(y); }
    const QRgb* Row(int y) const { return buffer_->data() + Offset(y); }

    // Column x shows what column x + shift showed; the `shift` columns at
    // the right edge are left for the caller to draw. True when the pixels
    // had to be moved.
    bool ScrollLeft(int shift);
    // Back at the buffer's start, the pixels left as they are: for a caller
    // that draws every column next.
    void Restart();

  private:
    std::size_t Offset(int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
               static_cast<std::size_t>(origin_);
    }
    void MakeView();

    std::shared_ptr<std::vector<QRgb>> buffer_ = std::make_shared<std::vector<QRgb>>(1);
    QImage view_;
    int width_ = 1;
    int height_ = 1;
    int stride_ = 1;
    int origin_ = 0;
};

}  // namespace ondrix
