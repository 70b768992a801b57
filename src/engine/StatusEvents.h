#pragma once

#include <cstdint>

namespace ondrix {

struct StatusEdges {
    uint32_t set = 0;  // inputs that went low -> high
    uint32_t clr = 0;  // inputs that went high -> low
};

// Edges of the trigger inputs between consecutive status samples. The previous
// word survives between recordings, so the first sample of a new recording is
// compared with the last one of the previous.
class StatusEvents {
  public:
    // Edges of `word` against the previous sample; `word` becomes the previous.
    StatusEdges Next(uint32_t word);

    uint32_t Previous() const { return previous; }

  private:
    uint32_t previous = 0;
};

}  // namespace ondrix
