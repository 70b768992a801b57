/*
 * Draws a single record, from a file or from acquisition, as a still picture. SetFile sizes every
 * buffer from a SnapFileLayout and drops all record state. ShowRecord decodes one record's
 * three-byte samples into a per-channel matrix, the status row, the header text and a mean offset
 * per channel. Draw renders traces, bipolar pairs, trigger strip, labels and time axis from that
 * matrix into window_. Draw shows nothing until ShowRecord has succeeded after SetFile. Offset
 * classes are compared with the last set returned, so a caller learns when the offset display must
 * change.
 */
#include "views/SnapRenderer.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "bdf/BdfSample.h"
#include "platform/DecimalText.h"
#include "views/TriggerStrip.h"
#include "views/ViewImage.h"

namespace ondrix {

namespace {

// Half-way cases go to the even neighbour, as the file's own rounding does.
int64_t RoundHalfEven(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace

int64_t SnapRenderer::TickStepSeconds(int64_t recordMs, int plotWidth) {
    const int64_t width = std::max(plotWidth, 1);
    // Pixels per second are 1000 * width / recordMs. When they reach kMinTickSpacing, or the
    // record lasts at most a second, every second gets a tick.
    if (1000 * width >= kMinTickSpacing * recordMs || 1000 >= recordMs) return 1;
    // Thinned out: 2, 5, 10, 20, 50, ... seconds, the first that leaves room
    // for each tick's label.
    for (int64_t decade = 1;; decade *= 10) {
        for (const int64_t m : {2, 5, 10}) {
            const int64_t step = m * decade;
            // The second test ends the search once one step spans the whole record, so the loop
            // always returns.
            if (step * 1000 * width >= kThinnedTickSpacing * recordMs || step * 1000 >= recordMs) {
                return step;
            }
        }
    }
}

SnapRenderer::SnapRenderer() {
    // The window exists before the first real Resize, holding only the status bar.
    Resize(0, 0);
}

void SnapRenderer::SetFile(const SnapFileLayout& file) {
    // Until ShowRecord loads a record of this layout, loaded_ keeps Draw from drawing. Both offset
    // maps start all 0xFF, meaning no channel, so the first classing reports a change only if some
    // channel is present.
    file_ = file;
    const size_t entries = file_.channels.size();
    const size_t spr = static_cast<size_t>(std::max(file_.samplesPerRecord, 0));
    matrix_.assign(entries * spr, 0);
    present_.assign(entries, false);
    means_.assign(entries, 0);
    status_.assign(static_cast<size_t>(std::max(file_.statusSamplesPerRecord, 0)), 0);
    reference_.assign(spr, 0);
    trace_.assign(spr, 0);
    loaded_ = false;
    everLoaded_ = false;
    header_.clear();
    startTime_.reset();
    offsetMap_.fill(0xFF);
    shownOffsets_.fill(0xFF);
}

void SnapRenderer::Resize(int width, int height) {
    width_ = std::max(0, width);
    // The bottom kStatusHeight rows are the status bar; the kMargin columns at the right stay
    // outside the plot.
    plotHeight_ = std::max(0, height - kStatusHeight);
    plotWidth_ = std::max(0, width_ - kMargin);
    window_ =
        QImage(std::max(1, width_), std::max(1, plotHeight_ + kStatusHeight), QImage::Format_RGB32);
    // Until a record has loaded, the window shows the button face colour rather than the trace
    // background.
    window_.fill(ToRgb(everLoaded_ ? colors_.background : buttonFace_));
    // The reducer's buffer must fit a plot of this width.
    reducer_.Reserve(plotWidth_);
    DrawStatusBar();
}

void SnapRenderer::SetFilters(int lowPassIndex, int highPassIndex) {
    // The file's current rate is passed now; SetFile does not call this again on its own.
    filter_.SetLowPass(lowPassIndex, file_.rate);
    filter_.SetHighPass(highPassIndex, file_.rate);
}

bool SnapRenderer::SetOffsetLimits(const std::array<int, 4>& limits) {
    limits_ = limits;
    // Before any record has loaded, the limits are only stored and no change is reported.
    return loaded_ && ClassOffsets();
}

bool SnapRenderer::ClassOffsets() {
    offsetMap_.fill(0xFF);
    for (size_t b = 0; b < file_.channels.size(); ++b) {
        const int position = file_.channels[b].channelIndex;
        if (!present_[b] || position < 0 || position >= kChannelPositions) continue;
        // Means are in display units after the shift by 14; their magnitude is capped at INT32_MAX
        // before classing.
        const int mv = static_cast<int>(std::min<int64_t>(std::llabs(means_[b]), INT32_MAX));
        // Stored as class + 1, so 1 to 5; a position with no present channel keeps 0xFF.
        offsetMap_[static_cast<size_t>(position)] = static_cast<uint8_t>(OffsetClass(mv) + 1);
    }
    // The comparison is with what was last returned, so a second call on the same data gives
    // false.
    const bool changed = offsetMap_ != shownOffsets_;
    shownOffsets_ = offsetMap_;
    return changed;
}

int SnapRenderer::OffsetClass(int mv) const {
    for (int c = 0; c < 4; ++c) {
        // The limits are read in order: with limits {10, 50, 100, 500}, 30 gives class 1 and 500
        // gives class 4.
        if (mv < limits_[static_cast<size_t>(c)]) return c;
    }
    return 4;
}

bool SnapRenderer::ShowRecord(const uint8_t* bytes, size_t size, int recordNumber, bool annotated) {
    const int spr = file_.samplesPerRecord;
    // Three bytes per sample across all signals. A short or missing record unloads the view: Draw
    // then repaints only the status bar and leaves the previous picture.
    if (bytes == nullptr || file_.totalSamples <= 0 ||
        size < static_cast<size_t>(file_.totalSamples) * 3) {
        loaded_ = false;
        return false;
    }

    // The header line.
    char number[32];
    // A negative number marks the record still being acquired; others are shown one-based, so
    // record 0 reads "Record 1".
    if (recordNumber < 0) {
        header_ = "Current record | ";
    } else {
        std::snprintf(number, sizeof number, "Record %d | ", recordNumber + 1);
        header_ = number;
    }
    startTime_.reset();
    // The annotation's onset becomes the start the time axis counts from; an unreadable onset
    // leaves it unset and no axis is drawn.
    if (annotated && size >= kAnnotationBytes) {
        const AnnotationFields fields = DecodeAnnotation(bytes);
        startTime_ = DecimalText::Read(fields.onset);
        // The record's own lists as written (a Trg record has two), then each
        // annotation put in from outside with its onset.
        const char* area = reinterpret_cast<const char*>(bytes);
        const size_t ownLists = fields.kind.starts_with("Trg") ? 2 : 1;
        // The extras are searched in the annotation signal's bytes, at least kAnnotationBytes and
        // never more than the record holds.
        const size_t areaBytes =
            std::min(size, std::max(static_cast<size_t>(std::max(file_.annotationSamples, 0)) * 3,
                                    kAnnotationBytes));
        const std::vector<ExtraAnnotation> extras = DecodeExtraAnnotations(bytes, areaBytes);
        size_t at = 0;
        // Walks the NUL-separated strings of the annotation area and skips empty ones. With no
        // extras every string is shown; with extras, only the record's own lists, since the extras
        // follow with their onsets.
        for (size_t list = 0; at < kAnnotationBytes && (extras.empty() || list < ownLists);) {
            const size_t len = strnlen(area + at, kAnnotationBytes - at);
            if (len > 0) {
                // Each string is read as Latin-1 and ends with a separator.
                header_ += QString::fromLatin1(area + at, static_cast<int>(len)) + " | ";
                ++list;
            }
            at += len + 1;
        }
        // The EDF+ separator bytes 0x14 and 0x15 show as spaces.
        header_.replace(QChar(0x14), QChar(' ')).replace(QChar(0x15), QChar(' '));
        for (const ExtraAnnotation& extra : extras) {
            header_ +=
                QString::fromStdString(extra.onset) + " " +
                QString::fromUtf8(extra.text.data(), static_cast<qsizetype>(extra.text.size())) +
                " | ";
        }
    }

    // Status row: the trigger inputs.
    const int sspr = file_.statusSamplesPerRecord;
    for (int i = 0; i < sspr; ++i) {
        const int64_t at = static_cast<int64_t>(file_.statusOffset) + i;
        // Only the low 16 bits of a status sample are kept; a status position past the record
        // gives 0.
        status_[static_cast<size_t>(i)] =
            at < file_.totalSamples ? static_cast<uint16_t>(BdfSample(bytes + at * 3) & 0xFFFF) : 0;
    }

    // Channel matrix and offsets.
    for (size_t b = 0; b < file_.channels.size(); ++b) {
        const RecordChannel& channel = file_.channels[b];
        const int64_t end = static_cast<int64_t>(channel.offset) + spr;
        // A channel whose samples would fall outside the record is absent, and classing and
        // drawing skip it. Its matrix row keeps whatever it held before.
        present_[b] = channel.offset >= 0 && end <= file_.totalSamples && spr > 0;
        if (!present_[b]) continue;
        int32_t* row = matrix_.data() + b * static_cast<size_t>(spr);
        int64_t sum = 0;
        for (int i = 0; i < spr; ++i) {
            row[i] = BdfSample(bytes + (static_cast<int64_t>(channel.offset) + i) * 3);
            // The mean is of the display values: gain and offset are applied to each sample, which
            // is then shifted right by 14 before summing.
            sum += static_cast<int64_t>(static_cast<int32_t>(row[i] * channel.displayGain) +
                                        channel.displayOffset) >>
                   14;
        }
        // spr is positive here, since a channel is present only then.
        means_[b] = sum / spr;
    }
    const bool changed = ClassOffsets();
    // The first loaded record switches the window from the button face to the trace background.
    if (!everLoaded_) {
        everLoaded_ = true;
        window_.fill(ToRgb(colors_.background));
    }
    loaded_ = true;
    return changed;
}

void SnapRenderer::Draw(const DrawParams& params) {
    DrawStatusBar();
    const int spr = file_.samplesPerRecord;
    const int sspr = file_.statusSamplesPerRecord;
    // Without a loaded record, samples or a plot area, only the status bar is refreshed.
    if (!loaded_ || (spr <= 0 && sspr <= 0) || plotHeight_ <= 0 || plotWidth_ <= 0) return;
    const int height = plotHeight_;
    const int nTraces = layout_.NDisplay() + layout_.NBipolar();
    const int trig = params.showTrigger ? TriggerStrip::kHeight : 0;
    // Each trace gets an equal band of the height above the trigger strip: 400 pixels, a 40-pixel
    // strip and 9 traces give bands of 40.
    const int band = nTraces > 0 ? std::max(0, height - trig) / nTraces : 0;

    // The plot is built in a copy, and window_ changes only by the single drawImage at the end.
    QImage plot = window_.copy(0, 0, width_, height);
    plot.fill(ToRgb(colors_.background));
    if (layout_.NBipolar() > 0) {
        // The bipolar area starts below the last monopolar band; the +4 matches the offset of
        // every trace centre.
        const int y = layout_.NDisplay() * band + 4;
        QPainter p(&plot);
        const uint32_t fill =
            colors_.bipolarSeparate ? colors_.bipolarBackground : colors_.background;
        p.fillRect(QRect(0, y, plotWidth_, std::max(0, height - trig - y)), ToColor(fill));
        p.setPen(ToColor(kSeparator));
        p.drawLine(0, y, plotWidth_ - 1, y);
    }

    // Labels go over the traces, as the live view's label strip does.
    struct Label {
        std::string text;
        int y0;
        uint32_t color;
    };
    std::vector<Label> pending;
    if (spr > 0) {
        const size_t n = static_cast<size_t>(spr);
        // Reference: the mean of the selected channels present in the file.
        std::fill(reference_.begin(), reference_.end(), 0);
        if (layout_.NReference() > 0) {
            std::vector<int64_t> sum(n, 0);
            int count = 0;
            for (size_t b = 0; b < file_.channels.size(); ++b) {
                const int pos = file_.channels[b].channelIndex;
                if (!present_[b] || pos < 0 || pos >= kChannelPositions ||
                    !layout_.Slot(pos).isReference) {
                    continue;
                }
                const int32_t* row = Samples(static_cast<int>(b));
                for (size_t i = 0; i < n; ++i) sum[i] += row[i];
                ++count;
            }
            if (count > 0) {
                // The division truncates toward zero.
                for (size_t i = 0; i < n; ++i) reference_[i] = static_cast<int32_t>(sum[i] / count);
            }
        }
        // Monopolar traces in the file's order, coloured by the entry.
        int d = 0;
        for (size_t b = 0; b < file_.channels.size(); ++b) {
            const int pos = file_.channels[b].channelIndex;
            if (!present_[b] || pos < 0 || pos >= kChannelPositions) continue;
            const ChannelSlot& slot = layout_.Slot(pos);
            // A channel with no display number is not drawn, but can still feed the reference or a
            // pair.
            if (slot.displayNumber <= 0) continue;
            const int32_t* row = Samples(static_cast<int>(b));
            for (size_t i = 0; i < n; ++i) trace_[i] = row[i] - reference_[i];
            // Trace d centres at d * band + band / 2 + 4 when band is even: bands of 40 give 24,
            // 64, 104.
            const int y0 = (d + 1) * band - band / 2 + 4;
            // The colour follows the channel's place in the file, not the trace's place on screen.
            const uint32_t color = colors_.TraceColor(static_cast<int>(b));
            const auto& labels = layout_.Labels();
            // Display numbers are one-based into the label list; a number past its end draws the
            // trace without a label.
            const size_t label = static_cast<size_t>(slot.displayNumber - 1);
            if (label < labels.size()) pending.push_back({labels[label], y0, color});
            DrawTrace(plot, trace_, band, y0, params.scaleCounts, color);
            ++d;
        }
        // Pairs, in list order, when both channels are in the file.
        const int pairs = layout_.NBipolar();
        // For each pair, the file index of its first and second channel, -1 while none is found.
        std::vector<int> first(static_cast<size_t>(pairs), -1), second(first);
        for (size_t b = 0; b < file_.channels.size(); ++b) {
            const int pos = file_.channels[b].channelIndex;
            if (!present_[b] || pos < 0 || pos >= kChannelPositions) continue;
            // A positive use k makes the channel first in pair k - 1, a negative one second; a
            // later channel with the same use overwrites an earlier one.
            for (int use : layout_.Slot(pos).bipolarUses) {
                const int k = std::abs(use) - 1;
                if (k < 0 || k >= pairs) continue;
                (use > 0 ? first : second)[static_cast<size_t>(k)] = static_cast<int>(b);
            }
        }
        for (int k = 0; k < pairs; ++k) {
            const int trace = layout_.NDisplay() + k;
            const int y0 = (trace + 1) * band - band / 2 + 4;
            const uint32_t color = colors_.TraceColor(k);
            const auto& labels = layout_.Labels();
            // The label is queued even when the pair cannot be drawn.
            if (static_cast<size_t>(trace) < labels.size()) {
                pending.push_back({labels[static_cast<size_t>(trace)], y0, color});
            }
            const int a = first[static_cast<size_t>(k)];
            const int c = second[static_cast<size_t>(k)];
            // A pair whose trace is not drawn, or that lacks a channel, leaves its band empty.
            if (!layout_.Drawn(trace) || a < 0 || c < 0) continue;
            const int32_t* ra = Samples(a);
            const int32_t* rc = Samples(c);
            for (size_t i = 0; i < n; ++i) trace_[i] = ra[i] - rc[i];
            DrawTrace(plot, trace_, band, y0, params.bpScaleCounts, color);
        }
    }

    if (params.showTrigger && sspr > 0) {
        // The strip spans the whole record: every status sample across the plot width.
        TriggerStrip::Params strip;
        strip.bottom = height;
        strip.first = 0;
        strip.perScreen = sspr;
        strip.plotWidth = plotWidth_;
        strip.trigAct = colors_.trigAct;
        strip.colors = &colors_.trigColors;
        TriggerStrip::Draw(plot, status_.data(), sspr, strip);
    }
    // Labels come last, so traces and the trigger strip lie beneath them.
    for (const Label& label : pending) DrawLabel(plot, label.text, label.y0, label.color);
    DrawTimeAxis(plot);

    QPainter p(&window_);
    p.drawImage(0, 0, plot);
}

void SnapRenderer::DrawTrace(QImage& image, std::vector<int32_t>& values, int band, int y0,
                             int scale, uint32_t color) {
    const int spr = static_cast<int>(values.size());
    if (spr <= 0) return;
    // Filters the buffer in place before the zero is taken, so the centre line follows the
    // filtered signal.
    filter_.FilterTrace(values);
    // The zero is the mean of the first 50 samples, or of all of them in a shorter record, so each
    // trace starts near its centre line whatever its offset.
    const int first = std::min(spr, 50);
    int64_t sum = 0;
    for (int i = 0; i < first; ++i) sum += values[static_cast<size_t>(i)];
    TraceGeometry g;
    g.pos = 0;
    // perScreen = spr spreads the one record over the whole plot width.
    g.perScreen = spr;
    g.plotWidth = plotWidth_;
    g.height = plotHeight_;
    g.y0 = y0;
    g.band = band;
    g.scale = std::max(1, scale);
    g.zero = static_cast<int32_t>(sum / first);
    QPainter p(&image);
    p.setPen(ToColor(kGrey));
    p.drawLine(0, y0, plotWidth_, y0);
    const auto points = reducer_.Reduce(values.data(), spr, g);
    p.setPen(QPen(ToColor(color), 1));
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void SnapRenderer::DrawLabel(QImage& image, const std::string& text, int y0, uint32_t color) {
    QPainter p(&image);
    p.setFont(TraceTextFont());
    // XOR keeps the label readable over its own trace.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(ToColor(color));
    // The text's top sits 8 pixels above the centre line.
    p.drawText(QPoint(1, y0 - 8 + p.fontMetrics().ascent()), QString::fromStdString(text));
}

void SnapRenderer::DrawTimeAxis(QImage& image) {
    if (!startTime_ || file_.recordMs <= 0) return;
    // The start in whole milliseconds: an onset of 12.3456 s gives s = 12346, and the corner shows
    // 12.35.
    const int64_t s = RoundHalfEven(*startTime_ * 1000.0);
    QPainter p(&image);
    p.setFont(TraceTextFont());
    const int ascent = p.fontMetrics().ascent();
    p.setPen(ToColor(kGrey));
    p.drawLine(0, 0, 0, plotHeight_);
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(s) / 1000.0);
    p.drawText(QPoint(1, 1 + ascent), QString::fromLatin1(text));
    // f is the time in ms from the record's start to the next whole second: s = 12346 gives 654, a
    // tick at 13, and s = -1500 gives 500, a tick at -1. A whole positive second gives 1000, so
    // its first tick is the following second.
    int64_t f = s < 0 ? (-s) % 1000 : 1000 - s % 1000;
    // A record longer than the plot has pixels for seconds gets ticks every
    // step seconds, so the work follows the width and not the duration.
    const int64_t step = TickStepSeconds(file_.recordMs, plotWidth_);
    if (step > 1) {
        const int64_t second = (s + f) / 1000;
        // Moves the first tick on to a multiple of step: with step 5 and first second 13, f gains
        // 2000 and lands on 15.
        f += ((step - second % step) % step) * 1000;
    }
    for (; f < file_.recordMs; f += step * 1000) {
        // x is the tick's share of the record times the plot width.
        const int x = static_cast<int>(f * plotWidth_ / file_.recordMs);
        p.drawLine(x, 0, x, plotHeight_);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>((s + f) / 1000));
        p.drawText(QPoint(x + 1, 1 + ascent), QString::fromLatin1(text));
    }
}

void SnapRenderer::DrawStatusBar() {
    QPainter p(&window_);
    // The bar spans the full window width under the plot.
    const QRect bar(0, plotHeight_, window_.width(), kStatusHeight);
    p.fillRect(bar, ToColor(buttonFace_));
    p.setPen(Qt::black);
    p.setFont(TraceTextFont());
    // Shows the record header, or "Ready" before any record has been shown.
    p.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               header_.isEmpty() ? QStringLiteral("Ready") : header_);
}

}  // namespace ondrix
