/*
 * Computes the channel grid's geometry from the channel count, the rows per module, whether the
 * extra row shows, and the client size. SetLayout and Resize both end in ComputeCells. Recount
 * derives columns and rows whenever the split changes, and AutoSplit may change the split by the
 * cells' aspect ratio. HitTest maps pixels back to module and electrode through the same cell
 * sizes.
 */
#include "widgets/ChannelGridLayout.h"

#include <algorithm>

namespace ondrix {

void ChannelGridLayout::SetLayout(int rowsPerModule, int count, int exg) {
    if (count >= 0) {
        // The count is capped at eight modules of 32, and modules round up: 33 channels give 2.
        count_ = std::min(count, 256);
        modules_ = (count_ + 31) / 32;
    }
    // Any other value, such as 0, keeps the current split.
    if (rowsPerModule == 1 || rowsPerModule == 2 || rowsPerModule == 4)
        rowsPerModule_ = rowsPerModule;
    Recount();
    if (exg >= 0) exgShown_ = exg != 0;
    if (rowsPerModule < 0) AutoSplit();
    ComputeCells();
}

void ChannelGridLayout::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    AutoSplit();
    ComputeCells();
}

void ChannelGridLayout::Recount() {
    columns_ = 32 / rowsPerModule_;
    rows_ = rowsPerModule_ * modules_;
}

void ChannelGridLayout::AutoSplit() {
    if (width_ == 0 || height_ == 0) return;
    const int n = LineCount();
    const int w = std::max(width_ / (columns_ + 1), 1);
    const int h = std::max(n == 0 ? 0 : (height_ - Gap() - 1) / n, 1);
    // Integer ratios apply: w 60, h 20 gives 3, so 4 rows per module become 2. There is at most
    // one step per call.
    if (w / h > 2) {
        if (rowsPerModule_ == 4) {
            rowsPerModule_ = 2;
        } else if (rowsPerModule_ == 2) {
            rowsPerModule_ = 1;
        }
    }
    // Cells over twice as tall as wide get more rows per module.
    if (h / w > 2) {
        if (rowsPerModule_ == 2) {
            rowsPerModule_ = 4;
        } else if (rowsPerModule_ == 1) {
            rowsPerModule_ = 2;
        }
    }
    Recount();
}

void ChannelGridLayout::ComputeCells() {
    const int n = LineCount();
    cellWidth_ = width_ / (columns_ + 1);
    // The height, less the gap and one pixel for the bottom line, is shared by the module rows
    // plus the extra row.
    cellHeight_ = n == 0 ? 0 : std::max((height_ - Gap() - 1) / n, 0);
    gridWidth_ = (columns_ + 1) * cellWidth_;
    gridHeight_ = Gap() + n * cellHeight_;
}

ChannelGridLayout::Hit ChannelGridLayout::HitTest(int x, int y) const {
    if (cellWidth_ < 1 || cellHeight_ < 1) return {};
    // -1 is the letter column. With cw 20, x 45 gives column 1.
    const int c = x <= 0 ? x - 1 : x / cellWidth_ - 1;
    const int r = y <= 0 ? y : y / cellHeight_;
    // Above the grid (a drag that left the control) there is no row.
    if (r < 0) return {};
    if (r <= rows_ - 1) {
        if (c >= columns_) return {};
        Hit hit{r / rowsPerModule_, -1};
        // With 2 rows per module and 16 columns, row 3, column 4 gives module 1, electrode 20.
        if (c >= 0) hit.electrode = c + (r % rowsPerModule_) * columns_;
        return hit;
    }
    if (!exgShown_) return {};
    Hit hit{kExgModule, -1};
    // The first column of the row is the first input, as it is drawn.
    if (c >= 0) {
        // With span 2, grid columns 0 and 1 are input 0.
        hit.electrode = c / ExgSpan();
        // Columns past input 7 hit nothing.
        if (hit.electrode > kExgInputs - 1) return {};
    }
    return hit;
}

int ChannelGridLayout::SlotOf(const Hit& hit) {
    return hit.module == kExgModule ? 256 + hit.electrode : hit.module * 32 + hit.electrode;
}

}  // namespace ondrix
