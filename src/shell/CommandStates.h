#pragma once

#include <map>

#include "session/SessionState.h"

namespace ondrix {

// What the idle handler reads to enable and tick the commands.
struct CommandInputs {
    bool hardwareBound = false;
    // The run, write disable, the triggered mode and the gate.
    EngineSnapshot engine;
    bool fileOpen = false;
    bool fileForWriting = false;
    bool fileForReview = false;
    bool fileHasRecords = false;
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
