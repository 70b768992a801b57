#include "views/PageRing.h"

namespace ondrix {

namespace {

PageBitmap NewPage(int width, int height) {
    PageBitmap page;
    page.image = QImage(width, height, QImage::Format_RGB32);
    page.image.fill(Qt::black);
    return page;
}

}  // namespace

void PageRing::Clear() {
    pages_.clear();
    write_ = read_ = pages_.end();
}

PageBitmap& PageRing::Start(int width, int height) {
    Clear();
    width_ = width;
    height_ = height;
    pages_.push_back(NewPage(width, height));
    write_ = read_ = pages_.begin();
    return *write_;
}

PageBitmap& PageRing::AdvanceWrite() {
    const Iterator next = Next(write_);
    if (next != write_ && next != read_ && next->consumed && !next->Released()) {
        write_ = next;
    } else {
        write_ = pages_.insert(std::next(write_), NewPage(width_, height_));
    }
    write_->drawnTo = -1;
    write_->shownCount = 0;
    write_->consumed = false;
    return *write_;
}

void PageRing::ReleaseWriteAndNext() {
    if (pages_.empty()) return;
    write_->image = QImage();
    Next(write_)->image = QImage();
}

}  // namespace ondrix
