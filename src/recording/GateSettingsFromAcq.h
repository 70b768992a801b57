#pragma once

#include "recording/AcqAndTrigSettings.h"
#include "recording/GateSettings.h"

namespace ondrix {

// The part of the trigger and acquisition settings the gate logic compiles.
GateSettings ToGateSettings(const AcqAndTrigSettings& settings);

}  // namespace ondrix
