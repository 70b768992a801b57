#pragma once

#include <functional>
#include <vector>

#include "engine/PanelMessage.h"
#include "engine/TraceMessage.h"

namespace ondrix {

enum class TraceKind { Live = 0, Snapshot = 1 };
enum class PanelKind { Oscilloscope = 0, Snapshot = 1 };

// A view's trace window (list A): receives data, rate and test messages.
struct TraceEntry {
    TraceMailbox* mailbox = nullptr;
    TraceKind kind = TraceKind::Live;
    bool windowExists = true;
};

// A view's control panel (list B), same index as its trace window.
struct PanelEntry {
    PanelMailbox* mailbox = nullptr;
    PanelKind kind = PanelKind::Oscilloscope;
    // Both channel grids, at once; may be empty.
    std::function<void()> redrawGrids;
    // New pin and extra channel counts for both grids; may be empty.
    std::function<void(int pins, int extras)> setChannelCounts;
    // A snapshot panel at Go: back to the live labels, channel states and
    // counts, whatever file it showed before; may be empty.
    std::function<void(int pins, int extras)> takeLiveChannelSet;
};

// The frame's two view lists, changed and read only under the view-list lock.
struct ViewLists {
    std::vector<TraceEntry> traces;
    std::vector<PanelEntry> panels;
};

}  // namespace ondrix
