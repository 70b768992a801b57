#pragma once

#include <cstdint>
#include <memory>

#include "bdf/BdfHeader.h"
#include "bdf/BdfLayout.h"
#include "bdf/BdfMainHeader.h"

namespace ondrix {

class BdfHeaderBuilder {
  public:
    static constexpr int kMaxLabel = 8;

    // Writes the layout fields into the main header image and returns the
    // full header: annotation signal first with BDF+, then one electrode
    // signal per channel, the status signal last.
    static std::unique_ptr<BdfHeader> Build(const BdfLayout& layout, BdfMainHeader& image);

    // Samples of one signal in a record; the remainder of the division is dropped.
    static int64_t SamplesPerRecord(int rate, int recordMs);
};

}  // namespace ondrix
