#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "views/PageRing.h"
#include "views/PointReducer.h"
#include "views/ScrollImage.h"
#include "views/TraceLayout.h"
#include "views/ViewColors.h"

namespace ondrix {

class TraceDeriver;

// What the control panel decides at draw time.
struct DrawParams {
    int scaleCounts = 640;
    int bpScaleCounts = 3200;
    bool showTrigger = true;
};

// Draws a live trace window: blocks of derived traces into the page ring,
// and, at the pace of the clock, pages onto the screen image. No window and
// no thread of its own: the view thread calls it under the view lock, and
// the window copies Window() under the same lock.
class TraceRenderer {
  public:
    static constexpr int kMargin = 30;
    static constexpr int kLabelWidth = 60;
    static constexpr uint32_t kGrey = 0x007F7F7F;
    static constexpr uint32_t kCursor = 0x00FAFA00;  // RGB(0,250,250)
    // Columns a scrolling view slides over before its pixels are moved back.
    static constexpr int kScrollSlack = 512;

    enum class Refreshed { Nothing, Drawn, StopTimer };

    TraceRenderer();

    // The client size. The ring is dropped; the next block starts a new one.
    void Resize(int width, int height);
    // Values above 0 are stored.
    void SetRate(int rate, int lengthSec);
    void SetLayout(const TraceLayout& layout);
    void SetColors(const ViewColors& colors);
    void SetScrolling(bool scrolling) { scrolling_ = scrolling; }
    // Taken at the next Resize; 0 moves every pixel at every scroll.
    void SetScrollSlack(int columns) { scrollSlack_ = std::max(0, columns); }
    void RequestZero() { zeroRequest_ = true; }
    void RequestReset() { resetRequest_ = true; }

    // One derived block. True when the refresh timer should run (from the
    // second block of a ring on). `runFirst` is the run's sample of the
    // block's first new value (the value before it repeats the last block's).
    bool DrawBlock(const TraceDeriver& block, const DrawParams& params, bool highPassActive,
                   int64_t runFirst = 0);
    // A marker from outside at the run's sample `sample`: a labelled tick
    // over the trigger strip where that sample is drawn, or where drawing
    // goes on when it was drawn already. At most kMaxMarkers wait.
    void AddMarker(int64_t sample, std::string text);
    static constexpr std::size_t kMaxMarkers = 256;
    // The markers' colour: amber, apart from the traces and the inputs.
    static constexpr uint32_t kMarker = 0x0000C0FF;
    // The clock in ms (never 0 while running).
    Refreshed Refresh(int64_t nowMs);
    // Acquisition stopped: the pages being drawn give up their images, and
    // markers still waiting for their sample go.
    void ReleasePages() {
        ring_.ReleaseWriteAndNext();
        markers_.clear();
    }

    // What the window shows, and the part changed since the last call. The
    // image follows later drawing: read it under the view lock, copy() to keep.
    const QImage& Window() const { return window_.Image(); }
    // What the window shows where nothing is drawn yet.
    uint32_t Background() const { return colors_.background; }
    QRect TakeDirty();

    // For tests and the benchmark.
    int PlotWidth() const { return plotWidth_; }
    int Height() const { return height_; }
    int Rate() const { return rate_; }
    int LengthSec() const { return lengthSec_; }
    int64_t Pos() const { return pos_; }
    int64_t StatusPos() const { return statusPos_; }
    int ShownX() const { return shownX_; }
    PageRing& Ring() { return ring_; }
    const QImage& Screen() const { return screen_.Image(); }
    const QImage& LabelStrip() const { return labelStrip_; }
    const std::vector<int32_t>& Zero() const { return zero_; }
    int Band(const DrawParams& params) const;
    int CentreY(int trace, int band) const { return (trace + 1) * band - band / 2 + 10; }

  private:
    struct Stretch {
        int dataStart = 0;
        int dataCount = 0;
        int statusStart = 0;
        int statusCount = 0;
    };

    void DropRing();
    void NextWritePage();
    void DrawStretch(const TraceDeriver& block, const Stretch& s, const DrawParams& params,
                     bool highPassActive);
    void WriteLabels(int band);
    void ClearLabels();
    void DrawMarkers(QImage& image, const Stretch& s, int64_t perScreen);
    struct Segment {
        PageBitmap* page;
        int from;
        int to;
    };
    // The page columns a refresh up to `target` shows, in order; false when
    // some are not drawn yet.
    bool PlanCopy(int target, std::vector<Segment>& segments);
    void CopyColumns(PageBitmap& page, int from, int to, int screenX);
    // Shifts the plot `shift` columns left and draws the segments at its right edge.
    void Scroll(int shift, int adv);
    void ComposeColumns(int from, int to);
    void ComposeRow(int y, int from, int to);
    void ComposeMargin();
    void WriteMarginRow(int y);
    // Flags the rows of the label strip that hold any label pixel.
    void NoteLabelRows();
    void MarkDirty(const QRect& r) { dirty_ = dirty_.united(r); }

    int width_ = 0;
    int height_ = 0;
    int plotWidth_ = 0;
    int rate_ = 2048;
    int lengthSec_ = 8;
    int statusRate_ = 2048;
    bool scrolling_ = false;
    bool zeroRequest_ = false;
    bool resetRequest_ = false;
    bool blank_ = true;  // the screen holds no column of signal since the last resize
    int scrollSlack_ = kScrollSlack;

    TraceLayout layout_;
    ViewColors colors_;
    std::vector<int32_t> zero_;
    std::vector<int> labelWrittenAt_;  // y of the label in the strip, -1 none
    // Rows that held a label since the last resize; the others are plain
    // background in the margin and the screen's own pixels beside it.
    std::vector<uint8_t> labelRows_;

    ScrollImage screen_;  // the plot, as wide as it
    QImage labelStrip_;
    ScrollImage window_;
    QRect dirty_;
    PageRing ring_;
    PointReducer reducer_;
    std::vector<Segment> segments_;

    struct Marker {
        int64_t sample;
        std::string text;
    };
    std::deque<Marker> markers_;
    int64_t blockFirst_ = 0;

    int64_t pos_ = 0;
    int64_t statusPos_ = 0;
    int64_t sinceMark_ = 0;
    int shownX_ = 0;
    int64_t t0_ = 0;
};

}  // namespace ondrix
