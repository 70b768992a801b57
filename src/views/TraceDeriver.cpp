/*
 * Derives one cycle's trace rows in two phases. Read scatters every channel's new values into the
 * monopolar rows, the summed reference and the signed bipolar rows, and copies the status channel.
 * Finish then averages and subtracts the reference and runs the display filters. Fit sizes or
 * clears the shared arrays at the start of each Read, so the same memory serves every cycle.
 */
#include "views/TraceDeriver.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "dsp/DisplayFilter.h"
#include "engine/AcqChannel.h"
#include "views/TraceLayout.h"

namespace ondrix {

namespace {

// One fifth plus one of headroom: 100 needed values give 121 slots, so a block a little longer
// than the last does not reallocate.
int Grown(int needed) {
    return needed + needed / 5 + 1;
}

// How many values can be read from a channel without reading a slot twice.
int Readable(const AcqChannel& c, int wanted) {
    if (c.items == nullptr || c.capacity <= 0) return 0;
    return std::min(wanted, c.capacity);
}

}  // namespace

void TraceDeriver::Fit(int traces, int samples, int statusSamples) {
    const int needed = std::max(samples, statusSamples);
    if (needed > capacity_ || traces > rows_) {
        // Capacity grows, with headroom, only when the samples outgrow it; a rise in the trace
        // count alone keeps it and only enlarges rows_. Neither ever shrinks.
        capacity_ = std::max(capacity_, needed > capacity_ ? Grown(needed) : capacity_);
        rows_ = std::max(rows_, traces);
        matrix_.assign(static_cast<std::size_t>(rows_) * capacity_, 0);
        reference_.assign(static_cast<std::size_t>(capacity_), 0);
        status_.assign(static_cast<std::size_t>(capacity_), 0);
        return;
    }
    // Reused arrays are zeroed only as far as this cycle writes, which matters because the bipolar
    // rows and the reference are built by adding.
    for (int r = 0; r < traces; ++r) std::fill_n(Row(r), samples, 0);
    std::fill_n(reference_.begin(), samples, 0);
    std::fill_n(status_.begin(), statusSamples, 0);
}

void TraceDeriver::Read(const AcqChannel* channels, int count, int n, const TraceLayout& layout) {
    const int samples = n + 1;
    int statusSamples = 0;
    statusRate_ = 0;
    for (int i = 0; i < count; ++i) {
        if (channels[i].id < 0) {
            // A negative id marks the status channel; a negative cycleCount counts as none,
            // leaving the single repeated value.
            statusSamples = std::max(0, channels[i].cycleCount) + 1;
            statusRate_ = channels[i].rate;
        }
    }
    Fit(layout.NTraces(), samples, statusSamples);
    dataCount_ = samples;
    statusCount_ = 0;
    referenceCount_ = 0;
    const int nDisplay = layout.NDisplay();
    const int nTraces = layout.NTraces();
    for (int i = 0; i < count; ++i) {
        AcqChannel cursor = channels[i];
        if (cursor.id < 0) {
            statusCount_ = Readable(cursor, statusSamples);
            for (int j = 0; j < statusCount_; ++j) {
                status_[j] = static_cast<uint16_t>(cursor.ReadNext() & 0xFFFF);
            }
            continue;
        }
        if (cursor.id >= kChannelPositions) continue;
        const ChannelSlot& slot = layout.Slot(cursor.id);
        if (!slot.Used()) continue;
        const bool reference = slot.isReference && layout.NReference() > 0;
        if (reference) ++referenceCount_;
        int32_t* row = slot.displayNumber > 0 && slot.displayNumber <= nDisplay
                           ? Row(slot.displayNumber - 1)
                           : nullptr;
        const int readable = Readable(cursor, samples);
        for (int j = 0; j < readable; ++j) {
            const int32_t v = cursor.ReadNext();
            if (reference) reference_[j] += v;
            if (row != nullptr) row[j] = v;
            for (int use : slot.bipolarUses) {
                // Pair k's row follows the monopolar rows: with 4 displayed traces, use -2 adds
                // the negated value to row 5. Rows at or past NTraces are skipped.
                const int r = nDisplay + std::abs(use) - 1;
                if (r >= nTraces) continue;
                Row(r)[j] += use > 0 ? v : -v;
            }
        }
    }
}

void TraceDeriver::Finish(const TraceLayout& layout, DisplayFilter& filter) {
    if (referenceCount_ > 0) {
        // Integer mean, truncated toward zero: a sum of 7 over 2 reference channels gives 3.
        for (int j = 0; j < dataCount_; ++j) reference_[j] /= referenceCount_;
    }
    const int nDisplay = layout.NDisplay();
    for (int r = 0; r < layout.NTraces(); ++r) {
        int32_t* row = Row(r);
        // Only the monopolar rows are re-referenced; a bipolar row is a difference of two
        // channels, in which a common reference cancels anyway.
        if (r < nDisplay && referenceCount_ > 0) {
            for (int j = 0; j < dataCount_; ++j) row[j] -= reference_[j];
        }
        // Rows beyond the filter's trace count stay unfiltered; EndBlock follows once, after every
        // row.
        if (r < filter.Traces()) filter.FilterBlock(r, std::span<int32_t>(row, dataCount_));
    }
    filter.EndBlock();
}

}  // namespace ondrix
