#pragma once

#include <map>

namespace ondrix {

// What the idle handler reads to enable and tick the commands.
struct CommandInputs {
    bool hardwareBound = false;
    bool firstCycleDone = false;
    bool running = false;
    bool fileOpen = false;
    bool fileForWriting = false;
    bool fileForReview = false;
    bool fileHasRecords = false;
    bool writeDisabled = false;
    bool triggeredMode = false;
    // From the gate state.
    bool paused = false;
    bool pauseRequested = false;
    bool resumeRequested = false;
    bool freeGateOpen = false;
    bool gateOpenRequested = false;
    bool viewOpen = false;
    bool dataFolderExists = false;
    bool toolbarVisible = true;
    bool statusBarVisible = true;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
    bool operator==(const CommandState&) const = default;
};

// The enabled and ticked state of every command by id.
std::map<int, CommandState> ComputeCommandStates(const CommandInputs& in);

}  // namespace ondrix
