#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "session/ViewRegistry.h"

namespace ondrix {

class CriticalSection;

// The frame's record of its views: the engine's lists A (trace windows) and B
// (control panels), always changed together under the view-list lock, the
// numbers of the views ("Osc %d", "Snap %d"), the current view, and the
// arrangement of the docked trace windows.
class ViewBookkeeping {
  public:
    struct View {
        TraceMailbox* trace = nullptr;  // the view's identity in close and activation messages
        PanelKind kind = PanelKind::Oscilloscope;
        int number = 0;
        bool active = false;
        bool floating = false;
        void* panelWindow = nullptr;  // owned by the frame
        void* traceWindow = nullptr;
        // Never reused, unlike the mailbox's address: for a close decided
        // now and done later.
        uint64_t id = 0;
    };

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    enum class CloseOutcome {
        NotFound,        // not a view of ours: ignored
        AskToCloseFile,  // the first snapshot view while a file is open
        LastLiveView,    // refused while running
        Closed,
    };

    ViewBookkeeping(ViewLists& lists, CriticalSection& viewListLock);

    // The number the next view of this kind gets.
    int NextNumber(PanelKind kind) const;
    // Appends a view to both lists; it becomes current. Returns its number.
    int Add(const TraceEntry& trace, const PanelEntry& panel, void* panelWindow, void* traceWindow);

    // The close rules. On Closed, `closed` holds the view taken out.
    CloseOutcome Close(TraceMailbox* trace, bool running, bool fileOpen, View* closed = nullptr);
    // The windows to ask to close, in list order (all views).
    std::vector<TraceMailbox*> TracesToClose();
    // The same by view id, for closes done later; TraceOf finds them then.
    std::vector<uint64_t> IdsToClose();
    // The trace window of the view with this id; null once it is closed.
    TraceMailbox* TraceOf(uint64_t id) const;

    // Activation; false when ignored (busy lock, unknown view).
    bool Activate(TraceMailbox* trace);

    void SetFloating(TraceMailbox* trace, bool floating);
    std::vector<TraceMailbox*> FloatingViews() const;

    // Placement of the docked trace windows in a client area of the size given.
    std::vector<std::pair<TraceMailbox*, Rect>> Tile(int clientWidth, int clientHeight);
    std::vector<std::pair<TraceMailbox*, Rect>> Cascade(int clientWidth, int clientHeight);

    int Count(PanelKind kind) const {
        return kind == PanelKind::Oscilloscope ? oscCount_ : snapCount_;
    }
    int LastNumber(PanelKind kind) const {
        return kind == PanelKind::Oscilloscope ? oscNumber_ : snapNumber_;
    }
    int Size() const { return static_cast<int>(views_.size()); }
    bool Empty() const { return views_.empty(); }
    TraceMailbox* Current() const { return current_; }
    const std::vector<View>& Views() const { return views_; }
    const View* Find(TraceMailbox* trace) const;
    int commonRecord = 0;

  private:
    int IndexOf(TraceMailbox* trace) const;
    std::vector<TraceMailbox*> DockedLocked() const;

    ViewLists& lists_;
    CriticalSection& lock_;
    std::vector<View> views_;
    TraceMailbox* current_ = nullptr;
    int oscCount_ = 0, oscNumber_ = 0;
    int snapCount_ = 0, snapNumber_ = 0;
    uint64_t lastId_ = 0;
};

}  // namespace ondrix
