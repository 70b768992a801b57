#pragma once

#include <cstdint>

namespace ondrix {

// The trigger and gate settings the gate logic is compiled from at Go.
struct GateSettings {
    int32_t acqMode = 0;  // 0 gated, 1 triggered
    int32_t and0 = 0;
    int32_t and1 = 0;
    int32_t and2 = 0;
    uint16_t trigLoHi = 0;  // START on a rising edge of these inputs
    uint16_t trigHiLo = 0;  // START on a falling edge of these inputs
    uint16_t gateHi[3] = {0, 0, 0};
    uint16_t gateLo[3] = {0, 0, 0};
    int32_t trigIdleTime = 0;  // ms after an accepted trigger that ignore further ones
};

}  // namespace ondrix
