/*
 * Finds trigger-input edges as the XOR of successive status samples' low 16 bits.
 */
#include "engine/StatusEvents.h"

#include "engine/StatusWord.h"

namespace ondrix {

StatusEdges StatusEvents::Next(uint32_t word) {
    const uint32_t changed = (previous ^ word) & kTriggerInputs;
    previous = word & kTriggerInputs;
    return StatusEdges{changed & word, changed & ~word};
}

}  // namespace ondrix
