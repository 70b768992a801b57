#pragma once

#include "engine/MarkingStep.h"

namespace ondrix {

class GateState;

// The gate and trigger logic as the cycle's marking step.
class GateMarkingStep : public MarkingStep {
  public:
    explicit GateMarkingStep(GateState& gate) : gate_(gate) {}
    uint32_t Mark(uint32_t inputs) override;

  private:
    GateState& gate_;
};

}  // namespace ondrix
