#include "dsp/DecimationFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dsp/CosineWindow.h"

namespace ondrix {

namespace {

constexpr uint32_t kMarkerMask = 0xFFF00000u;
constexpr uint32_t kTopByte = 0xFF000000u;
constexpr uint32_t kPauseMarker = 0xF1000000u;
constexpr uint32_t kResumeMarker = 0xF2000000u;
constexpr uint32_t kTriggerMarker = 0xF4000000u;

}  // namespace

void DecimationFilter::Design(int dataFactor, int statusFactor, int listEntries) {
    Free();
    decimateStatus = statusFactor > 1;
    factor = std::max(dataFactor, 1);
    if (factor <= 1) return;

    length = 32 * factor + 1;
    half = length / 2;
    const double cutoff = 0.75 / factor;
    const CosineWindow window(length, "Nuttall");

    taps.assign(static_cast<size_t>(length), 0.0);
    double sum = 0.0;
    for (int k = 0; k < half; ++k) {
        const double x = (half - k) * cutoff * std::numbers::pi;
        taps[k] = window[k] * std::sin(x) / x;
        sum += taps[k];
    }
    const double gain = 1.0 / (2.0 * sum + 1.0);
    taps[half] = gain;
    for (int k = 0; k < half; ++k) {
        taps[length - 1 - k] = gain * taps[k];
        taps[k] = taps[length - 1 - k];
    }

    entries = std::max(listEntries, 0);
    histories.assign(static_cast<size_t>(entries) * length, 0);
    position = 0;
    phase = factor - 1;
    seed = true;
}

void DecimationFilter::Free() {
    taps.clear();
    taps.shrink_to_fit();
    histories.clear();
    histories.shrink_to_fit();
    entries = 0;
    factor = 1;
    length = 0;
    half = 0;
    ring = nullptr;
    cycleFed = false;
    cycleFedDecimated = false;
}

void DecimationFilter::BeginChannel(int listIndex, bool statusChannel) {
    if (!Active()) return;
    if (listIndex < 0 || listIndex >= entries) {
        throw std::out_of_range("decimation: channel list larger than designed");
    }
    ring = histories.data() + static_cast<size_t>(listIndex) * length;
    workStatus = statusChannel;
    workDecimated = !statusChannel || decimateStatus;
    workSeed = seed;
    workPosition = position;
    workPhase = workDecimated ? phase : -1;
}

bool DecimationFilter::Feed(int32_t value, int32_t& out) {
    if (!Active()) {
        out = value;
        return true;
    }
    ring[workPosition] = value;
    if (workSeed) {
        // Status history before the first sample carries no markers, but the
        // first sample keeps its own: a resume stamped on it must not be lost.
        const int32_t fill = workStatus ? (value & 0xFFFF) : value;
        std::fill(ring, ring + length, fill);
        ring[workPosition] = value;
        workSeed = false;
    }
    int centre = workPosition - half;
    if (centre < 0) centre += length;

    bool produced = true;
    if (!workDecimated) {
        out = ring[centre];
    } else if (++workPhase < factor) {
        produced = false;
    } else {
        workPhase = 0;
        out = workStatus ? static_cast<int32_t>(StatusBlock(centre)) : DotProduct();
    }

    if (++workPosition == length) workPosition = 0;
    cycleFed = true;
    cyclePosition = workPosition;
    if (workDecimated) {
        cycleFedDecimated = true;
        cyclePhase = workPhase;
    }
    return produced;
}

void DecimationFilter::EndCycle() {
    if (!Active()) return;
    // The position is saved even when only an undecimated status channel was
    // fed, or its ring would be rewritten from the same place every cycle.
    if (cycleFed) {
        position = cyclePosition;
        seed = false;
    }
    if (cycleFedDecimated) phase = cyclePhase;
    cycleFed = false;
    cycleFedDecimated = false;
    ring = nullptr;
}

// Oldest to newest in two straight runs, so no index is wrapped per tap.
int32_t DecimationFilter::DotProduct() const {
    const int oldest = workPosition + 1;
    const int firstRun = length - oldest;
    const double* t = taps.data();
    double sum = 0.0;
    for (int k = 0; k < firstRun; ++k) sum += t[k] * ring[oldest + k];
    t += firstRun;
    for (int k = 0; k < oldest; ++k) sum += t[k] * ring[k];
    return static_cast<int32_t>(sum);
}

// Flips every bit that differed from the last output anywhere in the block,
// so short pulses and single-sample markers survive the lower rate.
int32_t DecimationFilter::StatusBlock(int centre) {
    uint32_t mark = 0;
    uint32_t changed = 0;
    int index = centre - factor;
    if (index < 0) index += length;
    for (int k = 0; k < factor; ++k) {
        const auto entry = static_cast<uint32_t>(ring[index]);
        changed |= entry ^ lastStatus;
        const uint32_t top = entry & kMarkerMask;
        if (top != 0) {
            mark &= kTopByte;
            if (top == kPauseMarker) {
                mark |= kPauseMarker;
            } else if (top == kResumeMarker || top == kTriggerMarker) {
                mark = top;
            }
        }
        if (++index == length) index = 0;
    }
    lastStatus ^= changed;
    return static_cast<int32_t>(mark | lastStatus);
}

}  // namespace ondrix
