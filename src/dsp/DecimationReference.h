#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ondrix {

// What DecimationFilter yields for one channel over one run since its design,
// computed straight from the whole input instead of a ring. Tests compare the
// filter (alone or inside the engine) with it sample for sample.
class DecimationReference {
  public:
    // Data channel: taps as designed for factor, input since the design.
    static std::vector<int32_t> Data(std::span<const double> taps, int factor,
                                     std::span<const int32_t> input);

    // Status channel. lastStatus is the process-wide value before the run
    // and is updated as the run leaves it (unchanged without decimation).
    static std::vector<int32_t> Status(int factor, bool decimateStatus,
                                       std::span<const int32_t> input, uint32_t& lastStatus);
};

}  // namespace ondrix
