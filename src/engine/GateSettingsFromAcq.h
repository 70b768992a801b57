#pragma once

#include "engine/GateSettings.h"
#include "settings/AcqAndTrigSettings.h"

namespace ondrix {

// The part of the trigger and acquisition settings the gate logic compiles.
GateSettings ToGateSettings(const AcqAndTrigSettings& settings);

}  // namespace ondrix
