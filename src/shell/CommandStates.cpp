/*
 * Evaluates every command row's rules against one set of inputs into a map keyed by id: a row with
 * no enable rule is enabled, and a row with no tick rule is unticked.
 */
#include "shell/CommandStates.h"

#include "shell/CommandTable.h"

namespace ondrix {

std::map<int, CommandState> ComputeCommandStates(const CommandInputs& in) {
    std::map<int, CommandState> states;
    for (const CommandSpec& command : Commands()) {
        CommandState& state = states[command.id];
        state.enabled = command.enabledWhen == nullptr || command.enabledWhen(in);
        state.checked = command.tickedWhen != nullptr && command.tickedWhen(in);
    }
    return states;
}

}  // namespace ondrix
