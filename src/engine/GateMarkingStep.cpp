/*
 * The cycle's marking step: each status sample is handed to the GateState given at construction,
 * and its marked word is returned.
 */
#include "engine/GateMarkingStep.h"

#include "engine/GateState.h"

namespace ondrix {

uint32_t GateMarkingStep::Mark(uint32_t inputs) {
    return gate_.Mark(inputs);
}

}  // namespace ondrix
