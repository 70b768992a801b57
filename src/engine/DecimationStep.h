#pragma once

#include <cstdint>

namespace ondrix {

// The rate reduction between the ring and the channel buffers, driven by the
// cycle's channel pass under the data lock.
class DecimationStep {
  public:
    virtual ~DecimationStep() = default;

    // Begins a channel of the list. Returns false when this channel's values
    // pass unchanged, so the cycle copies them without calling Feed.
    virtual bool BeginChannel(int listIndex, bool isStatusChannel) = 0;
    // Feeds one value; true when it produced *out.
    virtual bool Feed(int32_t value, int32_t* out) = 0;
    // After the last channel of the pass.
    virtual void EndPass() = 0;
};

}  // namespace ondrix
