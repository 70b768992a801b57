#pragma once

#include <cstdint>

namespace ondrix {

// Turns a status sample's 16 trigger inputs into the value stored in the
// status channel (inputs plus any recording marker). Runs on the timer thread
// under the data lock, once per delivered status sample.
class MarkingStep {
  public:
    virtual ~MarkingStep() = default;
    virtual uint32_t Mark(uint32_t inputs) = 0;
};

}  // namespace ondrix
