/*
 * Copies the acquisition mode, the three AND flags, both trigger edge masks, the three gate hi and
 * lo masks and the trigger idle time field by field into a GateSettings. Gate0 to Gate2 go to
 * indexes 0 to 2 of gateHi and gateLo, the indexes GateState::Compile uses.
 */
#include "engine/GateSettingsFromAcq.h"

namespace ondrix {

GateSettings ToGateSettings(const AcqAndTrigSettings& settings) {
    GateSettings gate;
    gate.acqMode = settings.AcqMode;
    gate.and0 = settings.And0;
    gate.and1 = settings.And1;
    gate.and2 = settings.And2;
    gate.trigLoHi = settings.TrigLoHi;
    gate.trigHiLo = settings.TrigHiLo;
    gate.gateHi[0] = settings.Gate0Hi;
    gate.gateHi[1] = settings.Gate1Hi;
    gate.gateHi[2] = settings.Gate2Hi;
    gate.gateLo[0] = settings.Gate0Lo;
    gate.gateLo[1] = settings.Gate1Lo;
    gate.gateLo[2] = settings.Gate2Lo;
    gate.trigIdleTime = settings.TrigIdleTime;
    return gate;
}

}  // namespace ondrix
