/*
 * Computes what the filter should yield from the whole input at once. For data it is the truncated
 * dot product of the taps with the samples ending at every factor-th input. For status it is
 * either a delay of 16 · factor samples or blocks of factor samples folded into lastStatus.
 * Indices before the start read the first sample.
 */
#include "dsp/DecimationReference.h"

namespace ondrix {

namespace {

// Input before the first sample counts as the first sample; for the status
// channel without its marker bits.
int32_t At(std::span<const int32_t> input, int64_t i, bool status) {
    if (i >= 0) return input[static_cast<size_t>(i)];
    return status ? (input[0] & 0xFFFF) : input[0];
}

}  // namespace

std::vector<int32_t> DecimationReference::Data(std::span<const double> taps, int factor,
                                               std::span<const int32_t> input) {
    std::vector<int32_t> out;
    if (factor <= 1) return {input.begin(), input.end()};
    const auto length = static_cast<int64_t>(taps.size());
    for (size_t i = 0; i < input.size(); i += static_cast<size_t>(factor)) {
        // Tap 0 meets the oldest sample and the last tap meets input[i]; with 4 taps at i = 0 the
        // sum uses input[0] four times.
        const int64_t oldest = static_cast<int64_t>(i) - (length - 1);
        double sum = 0.0;
        for (int64_t j = 0; j < length; ++j) {
            sum += taps[static_cast<size_t>(j)] * At(input, oldest + j, false);
        }
        out.push_back(static_cast<int32_t>(sum));
    }
    return out;
}

std::vector<int32_t> DecimationReference::Status(int factor, bool decimateStatus,
                                                 std::span<const int32_t> input,
                                                 uint32_t& lastStatus) {
    std::vector<int32_t> out;
    if (factor <= 1) return {input.begin(), input.end()};
    const int64_t half = 16 * static_cast<int64_t>(factor);
    if (!decimateStatus) {
        for (size_t i = 0; i < input.size(); ++i) {
            out.push_back(At(input, static_cast<int64_t>(i) - half, true));
        }
        return out;
    }
    for (size_t i = 0; i < input.size(); i += static_cast<size_t>(factor)) {
        // The block is the factor samples ending half + 1 samples before i: factor 4 and i = 8
        // give j = -60 ... -57, all read as the first sample.
        const int64_t first = static_cast<int64_t>(i) - half - factor;
        uint32_t changed = 0;
        uint32_t mark = 0;
        for (int64_t j = first; j < first + factor; ++j) {
            const auto e = static_cast<uint32_t>(At(input, j, true));
            // changed holds every bit that differed from lastStatus in any sample of the block, so
            // the XOR below flips it even if it changed back within the block.
            changed |= e ^ lastStatus;
            // 0xF2 and 0xF4 replace the held mark while 0xF1 is ORed into it, so 0xF2 then 0xF1
            // gives 0xF3000000.
            switch (e & 0xFFF00000u) {
                case 0:
                    break;
                case 0xF1000000u:
                    mark = (mark & 0xFF000000u) | 0xF1000000u;
                    break;
                case 0xF2000000u:
                    mark = 0xF2000000u;
                    break;
                case 0xF4000000u:
                    mark = 0xF4000000u;
                    break;
                default:
                    mark &= 0xFF000000u;
                    break;
            }
        }
        lastStatus ^= changed;
        out.push_back(static_cast<int32_t>(mark | lastStatus));
    }
    return out;
}

}  // namespace ondrix
