#pragma once

#include "settings/WindowPlacement.h"

namespace ondrix {

// The main window's part of loading and saving the program state.
class WindowPlacementHook {
  public:
    virtual ~WindowPlacementHook() = default;
    virtual void ApplyPlacement(const WindowPlacement& placement) = 0;
    // No stored placement: show the window restored.
    virtual void ShowRestored() = 0;
    virtual WindowPlacement CurrentPlacement() const = 0;
    // The split between the trace windows and the control panels below
    // them: thousandths of the height the traces take; 0 when none is known.
    virtual int ViewSplit() const { return 0; }
    virtual void ApplyViewSplit(int /*thousandths*/) {}
};

}  // namespace ondrix
