#include "shell/CommandStates.h"

#include "shell/CommandId.h"
#include "shell/CommandTable.h"

namespace ondrix {

std::map<int, CommandState> ComputeCommandStates(const CommandInputs& in) {
    std::map<int, CommandState> states;
    for (const CommandSpec& command : Commands()) states[command.id] = {};

    states[kCmdGo] = {in.hardwareBound && in.firstCycleDone && !in.fileForReview, in.running};
    states[kCmdWriteDisable] = {in.fileForWriting, !in.fileForWriting || in.writeDisabled};
    states[kCmdPause] = {in.running, in.paused || in.pauseRequested};
    const bool manualTicked = in.triggeredMode ? in.freeGateOpen || in.gateOpenRequested
                                               : !in.paused || in.resumeRequested;
    states[kCmdManualWrite] = {in.running, manualTicked};
    states[kCmdNew] = {in.hardwareBound && !in.running && !in.fileOpen, false};
    states[kCmdOpen] = {!in.running && !in.fileOpen, false};
    states[kCmdClose] = {!in.running && in.fileOpen, false};
    states[kCmdNewOscilloscope] = {in.hardwareBound && !in.fileForReview, false};
    states[kCmdNewSnapshot] = {in.fileOpen || (in.running && in.triggeredMode), false};
    states[kCmdMatlabExport] = {in.fileOpen && !in.running && in.fileHasRecords, false};
    states[kCmdOpenConfiguration] = {!in.viewOpen, false};
    states[kCmdSaveConfigurationAs] = {!in.viewOpen, false};
    states[kCmdToolbar].checked = in.toolbarVisible;
    states[kCmdStatusBar].checked = in.statusBarVisible;
    return states;
}

void DisablePendingCommands(std::map<int, CommandState>& states) {
    for (const CommandSpec& command : Commands()) {
        if (command.pending) states[command.id].enabled = false;
    }
}

}  // namespace ondrix
