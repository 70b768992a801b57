#pragma once

#include <QImage>
#include <list>

namespace ondrix {

// One off-screen page of the plot, plotWidth + 1 columns wide.
struct PageBitmap {
    QImage image;           // null once released at stop
    int drawnTo = -1;       // last column no later block draws into again
    int shownCount = 0;     // columns copied out
    bool consumed = false;  // shown in full; may be drawn over again

    bool Released() const { return image.isNull(); }
};

// The circular list of pages: the write page is drawn into, the read page is
// shown. A page is reused once consumed; otherwise the ring grows, so a
// display that lags behind keeps every page it has not shown.
class PageRing {
  public:
    bool Empty() const { return pages_.empty(); }
    int Count() const { return static_cast<int>(pages_.size()); }
    void Clear();
    // A ring of one page, read page = write page; every new page starts as `fill`.
    PageBitmap& Start(int width, int height, QRgb fill);
    PageBitmap& Write() { return *write_; }
    PageBitmap& Read() { return *read_; }
    bool ReadIsWrite() const { return read_ == write_; }
    // The page after the read page.
    PageBitmap& AfterRead() { return *Next(read_); }
    PageBitmap* After(PageBitmap* page) {
        for (auto it = pages_.begin(); it != pages_.end(); ++it) {
            if (&*it == page) return &*Next(it);
        }
        return page;
    }
    // The next consumed page, else a new one inserted after the write page.
    PageBitmap& AdvanceWrite();
    void AdvanceRead() { read_ = Next(read_); }
    // At stop: the write page and the one after it give up their images.
    void ReleaseWriteAndNext();

  private:
    using Iterator = std::list<PageBitmap>::iterator;
    Iterator Next(Iterator it) {
        ++it;
        return it == pages_.end() ? pages_.begin() : it;
    }

    std::list<PageBitmap> pages_;
    Iterator write_;
    Iterator read_;
    int width_ = 0;
    int height_ = 0;
    QRgb fill_ = 0xFF000000;
};

}  // namespace ondrix
