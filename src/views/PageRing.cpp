/*
 * Keeps the pages in a std::list, so the write and read iterators stay valid when a page is
 * inserted; Next wraps from the last page to the first. AdvanceWrite reuses the following page
 * only when it is consumed, still has its image and is not the read page; otherwise it inserts a
 * fresh page.
 */
#include "views/PageRing.h"

namespace ondrix {

namespace {

PageBitmap NewPage(int width, int height, QRgb fill) {
    PageBitmap page;
    page.image = QImage(width, height, QImage::Format_RGB32);
    page.image.fill(fill);
    return page;
}

}  // namespace

void PageRing::Clear() {
    pages_.clear();
    write_ = read_ = pages_.end();
}

PageBitmap& PageRing::Start(int width, int height, QRgb fill) {
    Clear();
    width_ = width;
    height_ = height;
    fill_ = fill;
    pages_.push_back(NewPage(width, height, fill_));
    write_ = read_ = pages_.begin();
    return *write_;
}

PageBitmap& PageRing::AdvanceWrite() {
    const Iterator next = Next(write_);
    // next == write_ only in a ring of one page, which therefore always grows.
    if (next != write_ && next != read_ && next->consumed && !next->Released()) {
        write_ = next;
    } else {
        write_ = pages_.insert(std::next(write_), NewPage(width_, height_, fill_));
    }
    // A reused page keeps its old pixels; only its bookkeeping restarts.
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
