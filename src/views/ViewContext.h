#pragma once

#include <QString>
#include <functional>
#include <string>

#include "views/ViewMessage.h"

class QMdiArea;

namespace ondrix {

class BipolarDialog;
class CriticalSection;
class OrphanedViewThreads;
class ProgramSettings;

// What a view gets from the window around it.
struct ViewContext {
    ProgramSettings* settings = nullptr;  // configuration file, colours, load rules
    ViewId id = 0;                        // names the view in close and activation
    ViewEventMailbox* frame = nullptr;    // close, activation and record requests
    QMdiArea* dockArea = nullptr;         // where docked trace windows live
    CriticalSection* dataLock = nullptr;  // guards the channel buffers
    std::string section;                  // "Osc 1": tab text and settings section
    // The open file's title; empty when no file is open.
    std::function<QString()> fileTitle;
    // The trace window went floating (true) or docked (false).
    std::function<void(bool floating)> onFloating;
    // Runs the pair dialog and returns its result; null: a modal exec().
    std::function<int(BipolarDialog&)> runPairDialog;
    // Keeps a view thread that does not end in time; null: it frees itself.
    OrphanedViewThreads* orphans = nullptr;
};

}  // namespace ondrix
