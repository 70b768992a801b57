/*
 * Draws a sweeping multi-trace display in two stages. DrawBlock renders each derived block into
 * the write page of a ring of page bitmaps, splitting it across pages where the screen ends.
 * Refresh, called from a timer, copies the finished columns of the read page into the screen image
 * at the pace of the screen time, either sweeping with a cursor or scrolling. The screen is then
 * composed into the window image behind a left margin, with a label strip XORed over the margin
 * and the first plot columns. Dirty rectangles collect what changed until TakeDirty hands them
 * over.
 */
#include "views/TraceRenderer.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstring>

#include "views/TraceDeriver.h"
#include "views/TriggerStrip.h"
#include "views/ViewImage.h"

namespace ondrix {

TraceRenderer::TraceRenderer() {
    // With zero size every image still gets one row, so all members are valid before the window
    // reports its size.
    Resize(0, 0);
}

void TraceRenderer::Resize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    plotWidth_ = std::max(0, width_ - kMargin);
    // Pages drawn at the old size no longer fit, so the ring is dropped; the next block starts a
    // new one.
    DropRing();
    // At least one row keeps the images valid while height_ is 0; loops over height_ then touch
    // nothing.
    const int h = std::max(1, height_);
    // Until the sweep reaches them, the columns show the background.
    screen_.Reset(plotWidth_, h, scrollSlack_, ToRgb(colors_.background));
    blank_ = true;
    labelStrip_ = QImage(kLabelWidth, h, QImage::Format_RGB32);
    labelRows_.assign(static_cast<std::size_t>(h), 0);
    ClearLabels();
    window_.Reset(width_, h, scrollSlack_, ToRgb(colors_.background));
    reducer_.Reserve(plotWidth_);
    ComposeMargin();
    ComposeColumns(0, plotWidth_);
}

void TraceRenderer::DropRing() {
    ring_.Clear();
    shownX_ = 0;
    t0_ = 0;
    pos_ = 0;
    statusPos_ = 0;
}

void TraceRenderer::SetRate(int rate, int lengthSec) {
    // A zero or negative argument keeps the previous setting of that value.
    if (rate > 0) rate_ = rate;
    if (lengthSec > 0) lengthSec_ = lengthSec;
}

void TraceRenderer::SetLayout(const TraceLayout& layout) {
    layout_ = layout;
    // One zero level per trace; zeroRequest_ makes the next block take them from its first values.
    zero_.assign(static_cast<std::size_t>(layout_.NTraces()), 0);
    ClearLabels();
    ComposeMargin();
    // Only the columns under the label strip depend on the labels, so only those are recomposed
    // now; resetRequest_ recomposes the whole width after the next block.
    ComposeColumns(0, std::min(plotWidth_, kLabelWidth - kMargin));
    zeroRequest_ = true;
    resetRequest_ = true;
}

void TraceRenderer::SetColors(const ViewColors& colors) {
    // The labels are written in their traces' colours: new colours, new labels.
    const bool relabel =
        colors.background != colors_.background || !colors.SameTraceColors(colors_);
    // The plot is refilled only while nothing has been shown; drawn columns keep their colours
    // until redrawn.
    const bool refill = blank_ && colors.background != colors_.background;
    colors_ = colors;
    if (refill) {
        // Nothing shown yet: the empty plot takes the new background.
        const QRgb fill = ToRgb(colors_.background);
        for (int y = 0; y < screen_.Height(); ++y) {
            std::fill_n(screen_.Row(y), screen_.Width(), fill);
        }
        ComposeColumns(0, plotWidth_);
    }
    if (relabel) {
        ClearLabels();
        ComposeMargin();
    }
}

void TraceRenderer::ClearLabels() {
    labelStrip_.fill(Qt::black);
    // -1 means never written, so WriteLabels redraws every label on its next call.
    labelWrittenAt_.assign(static_cast<std::size_t>(layout_.NTraces()), -1);
}

int TraceRenderer::Band(const DrawParams& params) const {
    const int traces = layout_.NTraces();
    if (traces <= 0) return 0;
    const int trig = params.showTrigger ? TriggerStrip::kHeight : 0;
    // The traces share the height above the trigger strip equally, rounding down: 400 pixels, a
    // 40-pixel strip and 9 traces give bands of 40.
    return std::max(0, height_ - trig) / traces;
}

QRect TraceRenderer::TakeDirty() {
    const QRect r = dirty_;
    dirty_ = QRect();
    return r;
}

void TraceRenderer::NextWritePage() {
    // Every column of the page being left is final now, also when the other
    // sequence of the block ended short of the screen's end.
    ring_.Write().drawnTo = plotWidth_;
    ring_.AdvanceWrite();
    // Equal to rate_, so the first sample of the new page gets a second mark.
    sinceMark_ = rate_;
}

void TraceRenderer::AddMarker(int64_t sample, std::string text) {
    // At most kMaxMarkers wait; the oldest is dropped to make room.
    if (markers_.size() >= kMaxMarkers) markers_.pop_front();
    markers_.push_back({sample, std::move(text)});
}

void TraceRenderer::DrawMarkers(QImage& image, const Stretch& s, int64_t perScreen) {
    // Block index i holds the run's sample blockFirst_ - 1 + i.
    const int64_t from = blockFirst_ - 1 + s.dataStart;
    const int64_t to = from + s.dataCount;
    QPainter painter;
    for (auto it = markers_.begin(); it != markers_.end();) {
        // Markers beyond this stretch wait for a later one; a marker already passed is drawn at
        // the stretch's first column, since j is clamped to 0.
        if (it->sample >= to) {
            ++it;
            continue;
        }
        const int64_t j = std::max<int64_t>(it->sample - from, 0);
        const int x =
            std::clamp(static_cast<int>((pos_ + j) * plotWidth_ / perScreen), 0, plotWidth_);
        if (!painter.isActive()) {
            painter.begin(&image);
            painter.setFont(TraceTextFont());
            painter.setPen(QPen(ToColor(kMarker), 0));
        }
        const int top = height_ - TriggerStrip::kHeight;
        painter.drawLine(x, top - 4, x, height_);
        painter.drawText(x + 3, top - 6, QString::fromStdString(it->text.substr(0, 40)));
        // Each marker is drawn once and then removed.
        it = markers_.erase(it);
    }
}

bool TraceRenderer::DrawBlock(const TraceDeriver& block, const DrawParams& params,
                              bool highPassActive, int64_t runFirst) {
    // Without a plot nothing is drawn and false is returned.
    if (plotWidth_ <= 0 || height_ <= 0) return false;
    blockFirst_ = runFirst;
    bool startTimer = true;
    // No ring yet, or the write page was released after a stop: a new ring starts at column 0, and
    // the call returns false instead of true.
    if (ring_.Empty() || ring_.Write().Released()) {
        ring_.Start(plotWidth_ + 1, height_, ToRgb(colors_.background));
        pos_ = statusPos_ = 0;
        shownX_ = 0;
        t0_ = 0;
        sinceMark_ = rate_;
        startTimer = false;
    }
    // Without a status rate of its own, the status channel is spread as if it ran at the data
    // rate.
    statusRate_ = block.StatusRate() > 0 ? block.StatusRate() : rate_;
    // Samples per screen: 250 per second over 10 s gives 2500, the sample that lands on column
    // plotWidth_.
    const int64_t perScreen = static_cast<int64_t>(rate_) * lengthSec_;
    const int64_t statusPerScreen = static_cast<int64_t>(statusRate_) * lengthSec_;

    Stretch s{0, block.DataCount(), 0, block.StatusCount()};
    const int dataEnd = block.DataCount();
    const int statusEnd = block.StatusCount();
    // Each turn either ends the block or fills a page; the bound only guards
    // against a screen of zero samples.
    for (int turn = 0; turn < 4096; ++turn) {
        s.dataCount = dataEnd - s.dataStart;
        s.statusCount = statusEnd - s.statusStart;
        // The last value sits at pos_ + count - 1. With 2500 per screen, pos_ 2400 and 101 values
        // it lands on 2500, the extra column past the plot, so the block is split: all 101 go on
        // this page, and values 99 and 100 are drawn again at -1 and 0 on the next.
        const bool dataFits = pos_ + s.dataCount - 1 < perScreen;
        const bool statusFits =
            s.statusCount == 0 || statusPos_ + s.statusCount - 1 < statusPerScreen;
        if (dataFits && statusFits) {
            DrawStretch(block, s, params, highPassActive);
            break;
        }
        // Up to the screen's end; a sequence that has not reached it (the
        // data and status counts are not exactly proportional) gives all it has.
        Stretch first = s;
        first.dataCount = static_cast<int>(std::min<int64_t>(s.dataCount, perScreen - pos_ + 1));
        first.statusCount = static_cast<int>(std::max<int64_t>(
            0, std::min<int64_t>(s.statusCount, statusPerScreen - statusPos_ + 1)));
        DrawStretch(block, first, params, highPassActive);
        NextWritePage();
        // The rest starts with the value before the last one drawn, just left of
        // column 0, so the line runs on from the left edge.
        if (first.dataCount >= 2) {
            s.dataStart += first.dataCount - 2;
            pos_ = -1;
        } else {
            pos_ = 0;
        }
        if (first.statusCount >= 2) {
            s.statusStart += first.statusCount - 2;
            statusPos_ = -1;
        } else {
            // One status value drawn: it is drawn again at column 0. None drawn: the next one
            // starts just left of the edge.
            statusPos_ = first.statusCount == 1 ? 0 : -1;
        }
    }
    // Every trace has taken its zero from this block, so the request is met.
    zeroRequest_ = false;
    // A layout change waits for the first block drawn with it, then the whole window is
    // recomposed.
    if (resetRequest_) {
        resetRequest_ = false;
        ComposeMargin();
        ComposeColumns(0, plotWidth_);
    }
    return startTimer;
}

void TraceRenderer::DrawStretch(const TraceDeriver& block, const Stretch& s,
                                const DrawParams& params, bool highPassActive) {
    PageBitmap& page = ring_.Write();
    QImage& image = page.image;
    const int k = s.dataCount;
    if (k <= 0) return;
    const int64_t perScreen = static_cast<int64_t>(rate_) * lengthSec_;
    // Integer scaling: with 2500 samples over 1000 columns, position 1249 falls in column 499.
    const auto x = [&](int64_t j) { return static_cast<int>((pos_ + j) * plotWidth_ / perScreen); };
    const int lastColumn = plotWidth_;
    const int xa = std::clamp(x(0), 0, lastColumn);
    const int xb = std::clamp(x(k), 0, lastColumn);
    // On a continued page, column xa already carries the end of the last block's line and is kept;
    // at a page start it is cleared too.
    const int fillFrom = pos_ > 0 ? xa + 1 : xa;

    QPainter painter(&image);
    const QColor background = ToColor(colors_.background);
    const QColor grey = ToColor(kGrey);
    if (fillFrom <= xb)
        painter.fillRect(QRect(fillFrom, 0, xb - fillFrom + 1, height_), background);
    // New pixels on the page, so it has to be shown again before it can count as consumed.
    page.consumed = false;

    // One mark per second of signal, the first on the page's first sample.
    painter.setPen(QPen(grey, 0));
    for (int j = 0; j < k; ++j) {
        // The repeated first value was counted with the block before.
        if (pos_ + j < 0 || (j == 0 && pos_ > 0)) continue;
        if (sinceMark_ >= rate_) {
            sinceMark_ = 0;
            // The mark's column is measured from xa, so it may differ by one column from x(j).
            const int mx = xa + static_cast<int>(static_cast<int64_t>(j) * plotWidth_ / perScreen);
            painter.drawLine(mx, 0, mx, height_ / 2);
        }
        ++sinceMark_;
    }

    const int nDisplay = layout_.NDisplay();
    const int nTraces = layout_.NTraces();
    const int band = Band(params);
    const int trig = params.showTrigger ? TriggerStrip::kHeight : 0;
    if (layout_.NBipolar() > 0 && nTraces > 0) {
        const int top = band * nDisplay;
        const QColor fill =
            colors_.bipolarSeparate ? ToColor(colors_.bipolarBackground) : background;
        if (height_ - trig > top)
            painter.fillRect(QRect(xa, top, xb - xa + 1, height_ - trig - top), fill);
        painter.setPen(QPen(grey, 0));
        painter.drawLine(xa, top, xb, top);
    }
    if (nTraces > 0) WriteLabels(band);

    // A sweep takes its zero levels at each page start; a scrolling display only when a layout
    // change asked for them.
    const bool takeZero = (pos_ <= 0 && !scrolling_) || zeroRequest_ || resetRequest_;
    TraceGeometry g;
    g.pos = pos_;
    g.perScreen = perScreen;
    g.plotWidth = plotWidth_;
    g.height = height_;
    g.band = band;
    for (int d = 0; d < nTraces; ++d) {
        const int32_t* values = block.Row(d) + s.dataStart;
        g.y0 = CentreY(d, band);
        painter.setPen(QPen(grey, 0));
        painter.drawLine(xa, g.y0, xb, g.y0);
        // Taken for every trace, drawn or not, so a pair that becomes formable has a level.
        if (takeZero) zero_[d] = values[0];
        if (!layout_.Drawn(d)) continue;
        // With a high-pass filter active the values are drawn about 0 instead of about the taken
        // level.
        g.zero = highPassActive ? 0 : zero_[d];
        // Scale is kept at 1 or more; bipolar traces use their own scale.
        g.scale = std::max(1, d < nDisplay ? params.scaleCounts : params.bpScaleCounts);
        const std::span<const QPoint> points = reducer_.Reduce(values, k, g);
        painter.setPen(QPen(ToColor(colors_.TraceColor(d)), 0));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
    painter.end();

    // The trigger strip uses the status counters, which advance at their own rate.
    if (params.showTrigger && s.statusCount > 0) {
        TriggerStrip::Params p;
        p.bottom = height_;
        p.first = statusPos_;
        p.perScreen = static_cast<int64_t>(statusRate_) * lengthSec_;
        p.plotWidth = plotWidth_;
        p.trigAct = colors_.trigAct;
        p.colors = &colors_.trigColors;
        TriggerStrip::Draw(image, block.Status() + s.statusStart, s.statusCount, p);
    }
    if (params.showTrigger && !markers_.empty()) DrawMarkers(image, s, perScreen);

    // The last value's column takes more lines from the next block.
    page.drawnTo = std::max(page.drawnTo, std::clamp(x(k - 1), 0, lastColumn) - 1);
    // k - 1, because the next block starts again with this block's last value.
    pos_ += k - 1;
    if (s.statusCount > 0) statusPos_ += s.statusCount - 1;
}

void TraceRenderer::WriteLabels(int band) {
    const auto& labels = layout_.Labels();
    // A new layout may change the number of labels; every entry then counts as unwritten.
    if (labelWrittenAt_.size() != labels.size()) labelWrittenAt_.assign(labels.size(), -1);
    QPainter painter;
    for (std::size_t d = 0; d < labels.size(); ++d) {
        if (labels[d].empty()) continue;
        // Centres a 16-pixel text line on the trace's zero line.
        const int y = CentreY(static_cast<int>(d), band) - 8;
        // A label already at this height is left alone, so the strip is only redrawn when bands
        // move.
        if (labelWrittenAt_[d] == y) continue;
        if (!painter.isActive()) {
            painter.begin(&labelStrip_);
            painter.setFont(TraceTextFont());
        }
        // Shown through XOR with the background, so it comes out in the trace colour.
        const uint32_t colour = colors_.TraceColor(static_cast<int>(d)) ^ colors_.background;
        painter.setPen(ToColor(colour));
        painter.drawText(QRect(1, y, kLabelWidth - 1, 16), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(labels[d]));
        labelWrittenAt_[d] = y;
    }
    // The margin and the label columns are recomposed only when a label was written.
    if (painter.isActive()) {
        painter.end();
        NoteLabelRows();
        ComposeMargin();
        ComposeColumns(0, std::min(plotWidth_, kLabelWidth - kMargin));
    }
}

void TraceRenderer::CopyColumns(PageBitmap& page, int from, int to, int screenX) {
    if (to <= from) return;
    // Format_RGB32 pixels take 4 bytes each.
    const std::size_t bytes = static_cast<std::size_t>(to - from) * 4;
    for (int y = 0; y < height_; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(page.image.constScanLine(y)) + from;
        QRgb* dst = screen_.Row(y) + screenX;
        std::memcpy(dst, src, bytes);
    }
    // Records how far the page has been copied to the screen.
    page.shownCount = std::max(page.shownCount, to);
}

bool TraceRenderer::PlanCopy(int target, std::vector<Segment>& segments) {
    segments.clear();
    // Splits the advance from shownX_ up to target into runs over consecutive pages, each page
    // plotWidth_ columns. False means a column on the way is not final, and nothing is copied this
    // time.
    PageBitmap* page = &ring_.Read();
    int start = shownX_;
    int rest = target;
    while (rest >= plotWidth_) {
        // A page is passed only when all its columns are final, as NextWritePage makes them.
        if (page->drawnTo + 1 < plotWidth_) return false;
        segments.push_back({page, start, plotWidth_});
        PageBitmap* next = ring_.After(page);
        // Stopped: show the rest of this page; the next refresh ends the ring.
        if (next == &ring_.Read() || next->Released()) return true;
        page = next;
        rest -= plotWidth_;
        start = 0;
    }
    // Columns that no block has finished are not shown: wait for the data.
    if (rest > page->drawnTo + 1) return false;
    segments.push_back({page, start, rest});
    return true;
}

TraceRenderer::Refreshed TraceRenderer::Refresh(int64_t now) {
    if (ring_.Empty()) return Refreshed::Nothing;
    if (ring_.Read().Released()) {
        // Acquisition stopped and everything drawn has been shown. The last
        // picture stays on the screen; the next block starts a new ring.
        DropRing();
        return Refreshed::StopTimer;
    }
    if (plotWidth_ <= 0) return Refreshed::Nothing;
    // The first refresh of a ring only starts the clock; columns appear from the next one.
    if (t0_ == 0) {
        t0_ = now;
        shownX_ = 0;
        return Refreshed::Nothing;
    }
    const int64_t screenMs = static_cast<int64_t>(lengthSec_) * 1000;
    // Columns due by now: a 10 s screen 1000 columns wide gives 250 at 2.5 s after t0_.
    const int64_t wanted = (now - t0_) * plotWidth_ / screenMs;
    if (wanted - shownX_ < 1) return Refreshed::Nothing;
    std::vector<Segment>& segments = segments_;
    // The cap keeps the target inside int after a very long gap between refreshes.
    if (!PlanCopy(static_cast<int>(std::min<int64_t>(wanted, INT32_MAX / 2)), segments)) {
        return Refreshed::Nothing;
    }

    int adv = 0;
    for (const Segment& s : segments) adv += s.to - s.from;
    blank_ = false;
    if (scrolling_) {
        // The screen moves at most its own width; adv still says how many new columns there are.
        Scroll(std::min(adv, plotWidth_), adv);
    } else {
        for (const Segment& s : segments) {
            CopyColumns(*s.page, s.from, s.to, s.from);
            ComposeColumns(s.from, s.to);
        }
        // The cursor column sits just right of the newest column shown, and is overwritten by the
        // next copy.
        const int cursor = segments.back().to;
        if (cursor < plotWidth_) {
            const QRgb colour = ToRgb(kCursor);
            for (int y = 0; y < height_; ++y) screen_.Row(y)[cursor] = colour;
            ComposeColumns(cursor, cursor + 1);
        }
    }
    // Every page but the last is shown in full.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        segments[i].page->consumed = true;
        ring_.AdvanceRead();
    }
    const Segment& last = segments.back();
    // The last page was shown to its end: it is consumed and the next refresh starts at column 0
    // of the following page.
    if (last.to >= plotWidth_) {
        last.page->consumed = true;
        ring_.AdvanceRead();
        shownX_ = 0;
    } else {
        shownX_ = std::max(0, last.to);
    }
    while (now - t0_ >= screenMs) t0_ += screenMs;
    return Refreshed::Drawn;
}

void TraceRenderer::Scroll(int shift, int adv) {
    const bool moved = screen_.ScrollLeft(shift);
    // The new columns, oldest first, fill the right edge.
    int skip = std::max(0, adv - plotWidth_);
    int dest = std::max(0, plotWidth_ - adv);
    for (const Segment& s : segments_) {
        const int dropped = std::min(skip, s.to - s.from);
        skip -= dropped;
        CopyColumns(*s.page, s.from + dropped, s.to, dest);
        dest += s.to - s.from - dropped;
    }
    if (moved) {
        // The screen's pixels were moved anyway: the window is drawn anew.
        window_.Restart();
        for (int y = 0; y < height_; ++y) WriteMarginRow(y);
        ComposeColumns(0, plotWidth_);
        return;
    }
    // The window slides along; the margin and the labels stay where they
    // were. A row that never held a label only needs its margin's right end
    // back: the trace pixels that slid in there.
    window_.ScrollLeft(shift);
    const QRgb background = ToRgb(colors_.background);
    const int margin = std::min(kMargin, window_.Width());
    const int labelTo = std::min(plotWidth_, kLabelWidth - kMargin);
    const uchar* labelBits = labelStrip_.constBits();
    const qsizetype labelLine = labelStrip_.bytesPerLine();
    for (int y = 0; y < height_; ++y) {
        QRgb* dst = window_.Row(y);
        if (labelRows_[static_cast<std::size_t>(y)] == 0) {
            std::fill_n(dst + std::max(0, margin - shift), std::min(margin, shift), background);
            continue;
        }
        const auto* labels = reinterpret_cast<const QRgb*>(labelBits + y * labelLine);
        for (int x = 0; x < margin; ++x) {
            // Rows with a label rebuild their margin, and their label columns from the screen,
            // because the slid pixels carry label XOR from their old place.
            dst[x] = 0xFF000000u | ((background ^ labels[x]) & 0x00FFFFFFu);
        }
        const QRgb* src = screen_.Row(y);
        for (int x = 0; x < labelTo; ++x) {
            dst[kMargin + x] = 0xFF000000u | ((src[x] ^ labels[kMargin + x]) & 0x00FFFFFFu);
        }
    }
    // Only the columns that came in at the right edge remain to be composed.
    ComposeColumns(plotWidth_ - shift, plotWidth_);
    // Every plot column moved, so the whole plot is dirty.
    MarkDirty(QRect(kMargin, 0, plotWidth_, height_));
}

void TraceRenderer::ComposeColumns(int from, int to) {
    from = std::max(0, from);
    // The range stays within both the plot and the window's plot part.
    to = std::min(to, std::min(plotWidth_, window_.Width() - kMargin));
    if (to <= from) return;
    for (int y = 0; y < height_; ++y) ComposeRow(y, from, to);
    MarkDirty(QRect(kMargin + from, 0, to - from, height_));
}

void TraceRenderer::ComposeRow(int y, int from, int to) {
    const QRgb* src = screen_.Row(y);
    QRgb* dst = window_.Row(y) + kMargin;
    // Columns under the label strip are XORed with it and the rest copied: with a strip reaching
    // 20 columns past the margin, a range of 0 to 100 XORs 0 to 19 and copies 20 to 99.
    const int xorTo = std::clamp(kLabelWidth - kMargin, from, to);
    const auto* labels = reinterpret_cast<const QRgb*>(labelStrip_.constScanLine(y)) + kMargin;
    for (int x = from; x < xorTo; ++x) {
        dst[x] = 0xFF000000u | ((src[x] ^ labels[x]) & 0x00FFFFFFu);
    }
    if (xorTo < to) {
        std::memcpy(dst + xorTo, src + xorTo, static_cast<std::size_t>(to - xorTo) * 4);
    }
}

void TraceRenderer::ComposeMargin() {
    for (int y = 0; y < height_; ++y) WriteMarginRow(y);
    MarkDirty(QRect(0, 0, std::min(kMargin, window_.Width()), height_));
}

void TraceRenderer::WriteMarginRow(int y) {
    const QRgb background = ToRgb(colors_.background);
    const int margin = std::min(kMargin, window_.Width());
    const auto* labels = reinterpret_cast<const QRgb*>(labelStrip_.constScanLine(y));
    QRgb* dst = window_.Row(y);
    for (int x = 0; x < margin; ++x) {
        // Where the strip is black the margin shows the background; a label shows in its trace
        // colour.
        dst[x] = 0xFF000000u | ((background ^ labels[x]) & 0x00FFFFFFu);
    }
}

void TraceRenderer::NoteLabelRows() {
    for (int y = 0; y < height_; ++y) {
        const auto* labels = reinterpret_cast<const QRgb*>(labelStrip_.constScanLine(y));
        for (int x = 0; x < kLabelWidth; ++x) {
            // Any non-black pixel marks the row; marks are only set here and cleared by Resize.
            if ((labels[x] & 0x00FFFFFFu) != 0) {
                labelRows_[static_cast<std::size_t>(y)] = 1;
                break;
            }
        }
    }
}

}  // namespace ondrix
