#pragma once

#include "engine/DecimationStep.h"

namespace ondrix {

class DecimationFilter;

// The decimation filter as the cycle's decimation step. Without a designed
// filter every channel passes unchanged.
class FilterDecimationStep : public DecimationStep {
  public:
    explicit FilterDecimationStep(DecimationFilter& filter) : filter_(filter) {}

    bool BeginChannel(int listIndex, bool isStatusChannel) override;
    bool Feed(int32_t value, int32_t* out) override;
    void EndPass() override;

  private:
    DecimationFilter& filter_;
};

}  // namespace ondrix
