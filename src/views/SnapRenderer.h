#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dsp/DisplayFilter.h"
#include "settings/ChannelStateMap.h"
#include "views/PointReducer.h"
#include "views/SnapFileLayout.h"
#include "views/TraceLayout.h"
#include "views/TraceRenderer.h"
#include "views/ViewColors.h"

namespace ondrix {

// Draws one record of a BDF file at a time: every trace over the whole
// width, the trigger strip, the time axis, and the header line below the
// plot. Also works out the offset class of every channel in the record. No
// window and no thread of its own: the snapshot view calls it under the
// view lock, and the window copies Window() under the same lock.
class SnapRenderer {
  public:
    static constexpr int kMargin = TraceRenderer::kMargin;
    // The status bar below the plot that holds the header line.
    static constexpr int kStatusHeight = 20;
    static constexpr uint32_t kGrey = TraceRenderer::kGrey;
    static constexpr uint32_t kSeparator = 0x0000FFFF;  // RGB(255,255,0)
    // Fewest pixels between two ticks of the time axis, one a second.
    static constexpr int kMinTickSpacing = 4;
    // Fewest pixels between ticks thinned out to several seconds: a label's width.
    static constexpr int kThinnedTickSpacing = 50;

    // Seconds between the time axis' ticks for a record of `recordMs` over
    // `plotWidth` pixels: 1 while whole seconds are kMinTickSpacing apart,
    // else 2, 5, 10, ... with ticks kThinnedTickSpacing apart.
    static int64_t TickStepSeconds(int64_t recordMs, int plotWidth);

    SnapRenderer();

    // A new file layout: record buffer and matrices sized for it, nothing loaded.
    void SetFile(const SnapFileLayout& file);
    // The window's client size; the plot is what the status bar leaves.
    void Resize(int width, int height);
    void SetLayout(const TraceLayout& layout) { layout_ = layout; }
    void SetColors(const ViewColors& colors) { colors_ = colors; }
    void SetButtonFace(uint32_t bgr) { buttonFace_ = bgr; }
    // The display filters by their list indices, for the file's rate.
    void SetFilters(int lowPassIndex, int highPassIndex);
    // The four limits (mV) between the offset classes. The record loaded is
    // classed again by them; true when its offset map changed.
    bool SetOffsetLimits(const std::array<int, 4>& limits);

    // Takes record `recordNumber` (-1: the current, not numbered one) from
    // `bytes` (TotalSamples() * 3 of them; a record cut short is refused):
    // header, status row, channel matrix and offset map. True when the
    // offset map changed. Draws nothing: call Draw.
    bool ShowRecord(const uint8_t* bytes, size_t size, int recordNumber, bool annotated);
    // A record that could not be read: the screen keeps its last picture.
    void Unload() { loaded_ = false; }
    // Draws the record loaded into the screen (nothing before one is).
    void Draw(const DrawParams& params);

    const QImage& Window() const { return window_; }
    int Height() const { return window_.isNull() ? 0 : window_.height(); }
    // What the plot shows where nothing is drawn.
    uint32_t Background() const { return everLoaded_ ? colors_.background : buttonFace_; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }
    bool Loaded() const { return loaded_; }
    const QString& Header() const { return header_; }
    // Seconds of the record's first onset; nothing for a record without annotation.
    std::optional<double> StartTime() const { return startTime_; }
    const ChannelStateMap& OffsetMap() const { return offsetMap_; }
    const SnapFileLayout& File() const { return file_; }
    // Decoded samples of entry b (valid after ShowRecord).
    const int32_t* Samples(int b) const {
        return matrix_.data() + static_cast<size_t>(b) * file_.samplesPerRecord;
    }

  private:
    void FillBackground();
    void DrawTrace(QImage& image, std::vector<int32_t>& values, int band, int y0, int scale,
                   uint32_t color);
    void DrawLabel(QImage& image, const std::string& text, int y0, uint32_t color);
    void DrawTimeAxis(QImage& image);
    void DrawStatusBar();
    int OffsetClass(int mv) const;
    // The offset map from the means of the record loaded; true when it changed.
    bool ClassOffsets();

    SnapFileLayout file_;
    TraceLayout layout_;
    ViewColors colors_;
    uint32_t buttonFace_ = 0x00F0F0F0;
    DisplayFilter filter_;
    std::array<int, 4> limits_{10, 20, 30, 40};

    int width_ = 0;
    int plotHeight_ = 0;
    int plotWidth_ = 0;
    QImage window_;
    PointReducer reducer_;

    std::vector<int32_t> matrix_;
    std::vector<bool> present_;  // entry b holds samples in this file
    std::vector<uint16_t> status_;
    std::vector<int64_t> means_;  // entry b's mean offset in mV, when present
    std::vector<int32_t> reference_;
    std::vector<int32_t> trace_;
    ChannelStateMap offsetMap_{};
    ChannelStateMap shownOffsets_{};
    QString header_;
    std::optional<double> startTime_;
    bool loaded_ = false;
    bool everLoaded_ = false;
};

}  // namespace ondrix
