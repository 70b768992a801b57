#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "session/ViewRegistry.h"
#include "views/ViewKind.h"
#include "views/ViewMessage.h"

namespace ondrix {

class CTraceWnd;
class CViewBar;
class CriticalSection;

// The frame's record of its views: the engine's view list, changed only here
// and under the view-list lock, the numbers of the views ("Osc %d",
// "Snap %d"), the current view, and the arrangement of the docked trace
// windows. Window thread only; the engine reads its list from the cycle's
// thread under the same lock.
class ViewBookkeeping {
  public:
    struct View {
        ViewId id = 0;  // never reused: names the view in messages and in closes done later
        ViewKind kind = ViewKind::Oscilloscope;
        int number = 0;
        bool active = false;
        bool floating = false;
        CViewBar* panel = nullptr;  // owned by the frame
        CTraceWnd* traceWindow = nullptr;
        // In the engine's list while the view is in this one.
        std::shared_ptr<ViewSubscriber> subscriber;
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

    ViewBookkeeping(ViewSubscriberList& engineViews, CriticalSection& viewListLock);

    // The id of the next view, taken before it is made.
    ViewId NewId() { return ++lastId_; }
    // The number the next view of this kind gets.
    int NextNumber(ViewKind kind) const;
    // Adds a view to the engine's list and ours; it becomes current. Returns
    // its number.
    int Add(ViewId id, ViewKind kind, std::shared_ptr<ViewSubscriber> subscriber, CViewBar* panel,
            CTraceWnd* traceWindow);

    // The close rules. On Closed, `closed` holds the view taken out.
    CloseOutcome Close(ViewId id, bool running, bool fileOpen, View* closed = nullptr);
    // The views to ask to close, in list order (all views); none is current
    // from now on.
    std::vector<ViewId> IdsToClose();

    // Activation; false when ignored (busy lock, unknown view).
    bool Activate(ViewId id);

    void SetFloating(ViewId id, bool floating);
    std::vector<ViewId> FloatingViews() const;

    // Placement of the docked trace windows in a client area of the size given.
    std::vector<std::pair<ViewId, Rect>> Tile(int clientWidth, int clientHeight);
    std::vector<std::pair<ViewId, Rect>> Cascade(int clientWidth, int clientHeight);

    int Count(ViewKind kind) const {
        return kind == ViewKind::Oscilloscope ? oscCount_ : snapCount_;
    }
    int LastNumber(ViewKind kind) const {
        return kind == ViewKind::Oscilloscope ? oscNumber_ : snapNumber_;
    }
    int Size() const { return static_cast<int>(views_.size()); }
    bool Empty() const { return views_.empty(); }
    // The current view's id; 0 when there is none.
    ViewId Current() const { return current_; }
    const std::vector<View>& Views() const { return views_; }
    const View* Find(ViewId id) const;
    int commonRecord = 0;

  private:
    int IndexOf(ViewId id) const;
    std::vector<ViewId> DockedLocked() const;

    ViewSubscriberList& engineViews_;
    CriticalSection& lock_;
    std::vector<View> views_;
    ViewId current_ = 0;
    int oscCount_ = 0, oscNumber_ = 0;
    int snapCount_ = 0, snapNumber_ = 0;
    ViewId lastId_ = 0;
};

}  // namespace ondrix
