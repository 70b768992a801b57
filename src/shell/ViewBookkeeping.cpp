/*
 * Keeps the frame's list of views in step with the engine's subscriber list, numbers the views of
 * each kind, tracks the current view and computes where the docked trace windows go. Add and Close
 * change both lists together while holding the view-list lock the engine also takes, so the engine
 * never sees a subscriber that is missing from this list or the reverse. The per-kind counters and
 * the current id are changed only on the window thread, so some of them are updated outside the
 * lock. Tile and Cascade only return rectangles; the caller moves the windows.
 */
#include "shell/ViewBookkeeping.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/CriticalSection.h"

namespace ondrix {

ViewBookkeeping::ViewBookkeeping(ViewSubscriberList& engineViews, CriticalSection& viewListLock)
    : engineViews_(engineViews), lock_(viewListLock) {}

// The last number handed out plus one. Close lowers that number only when the highest-numbered
// view goes: with Osc 1, 2 and 3 open, closing 3 makes the next number 3 again, but closing 2
// leaves it at 4.
int ViewBookkeeping::NextNumber(ViewKind kind) const {
    return (kind == ViewKind::Oscilloscope ? oscNumber_ : snapNumber_) + 1;
}

int ViewBookkeeping::Add(ViewId id, ViewKind kind, std::shared_ptr<ViewSubscriber> subscriber,
                         CViewBar* panel, CTraceWnd* traceWindow) {
    // Taken before the counters rise, so the view gets the same number NextNumber reported.
    const int number = NextNumber(kind);
    if (kind == ViewKind::Oscilloscope) {
        ++oscCount_;
        ++oscNumber_;
    } else {
        ++snapCount_;
        ++snapNumber_;
    }
    // The lock covers only the two lists; the counters above are read and written on the window
    // thread alone.
    std::lock_guard lock(lock_);
    engineViews_.push_back(subscriber.get());
    views_.push_back(
        View{id, kind, number, false, false, panel, traceWindow, std::move(subscriber)});
    // A newly added view always becomes the current one.
    current_ = id;
    return number;
}

// Linear search by id; -1 for an id that is unknown or already closed.
int ViewBookkeeping::IndexOf(ViewId id) const {
    for (size_t i = 0; i < views_.size(); ++i) {
        if (views_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

const ViewBookkeeping::View* ViewBookkeeping::Find(ViewId id) const {
    const int i = IndexOf(id);
    // The pointer goes into views_, so any later Add or Close can leave it dangling.
    return i < 0 ? nullptr : &views_[static_cast<size_t>(i)];
}

ViewBookkeeping::CloseOutcome ViewBookkeeping::Close(ViewId id, bool running, bool fileOpen,
                                                     View* closed) {
    std::lock_guard lock(lock_);
    const int index = IndexOf(id);
    if (index < 0) return CloseOutcome::NotFound;
    const View& view = views_[static_cast<size_t>(index)];
    // Only the first snapshot view in list order triggers the file question; the loop stops at the
    // first snapshot it meets, so closing any later snapshot view goes ahead.
    if (view.kind == ViewKind::Snapshot && fileOpen) {
        for (const View& other : views_) {
            if (other.kind != ViewKind::Snapshot) continue;
            if (other.id == id) return CloseOutcome::AskToCloseFile;
            break;
        }
    }
    // While running, the single remaining oscilloscope view cannot be closed; nothing is changed
    // on a refusal.
    if (view.kind == ViewKind::Oscilloscope && running && oscCount_ == 1) {
        return CloseOutcome::LastLiveView;
    }

    // Copied before the erase below, which invalidates the reference `view`.
    if (closed != nullptr) *closed = view;
    int& count = view.kind == ViewKind::Oscilloscope ? oscCount_ : snapCount_;
    int& number = view.kind == ViewKind::Oscilloscope ? oscNumber_ : snapNumber_;
    --count;
    // Example: Osc 1, 2, 3 open, close 3: count 2, number 2. Close 2 instead: number stays 3. When
    // the count reaches 0 the numbering restarts at 1.
    if (view.number == number) --number;
    if (count == 0) number = 0;

    // Removed from the engine's list under the same lock, so the cycle stops posting to this
    // subscriber.
    std::erase(engineViews_, view.subscriber.get());
    views_.erase(views_.begin() + index);
    if (views_.empty()) {
        current_ = 0;
    } else {
        // The view that slid into the closed one's slot becomes current, or the new last one: with
        // A, B, C and C closed, min(2, 1) selects B.
        const size_t next = std::min(static_cast<size_t>(index), views_.size() - 1);
        current_ = views_[next].id;
    }
    return CloseOutcome::Closed;
}

// Clears the current view but removes nothing; each id is then closed one by one through Close.
std::vector<ViewId> ViewBookkeeping::IdsToClose() {
    std::lock_guard lock(lock_);
    current_ = 0;
    std::vector<ViewId> ids;
    for (const View& view : views_) ids.push_back(view.id);
    return ids;
}

bool ViewBookkeeping::Activate(ViewId id) {
    // Never waits: activation must not queue behind a cycle's posting.
    const std::unique_lock lock(lock_, std::try_to_lock);
    // A busy lock makes the activation a no-op returning false.
    if (!lock.owns_lock()) return false;
    const int index = IndexOf(id);
    if (index >= 0) {
        current_ = id;
        // Exactly one view is active afterwards; the others lose the flag.
        for (View& view : views_) view.active = view.id == id;
    }
    return index >= 0;
}

void ViewBookkeeping::SetFloating(ViewId id, bool floating) {
    std::lock_guard lock(lock_);
    const int index = IndexOf(id);
    if (index >= 0) views_[static_cast<size_t>(index)].floating = floating;
}

std::vector<ViewId> ViewBookkeeping::FloatingViews() const {
    std::vector<ViewId> ids;
    for (const View& view : views_) {
        if (view.floating) ids.push_back(view.id);
    }
    return ids;
}

// Caller must already hold the lock; Tile and Cascade take it before calling.
std::vector<ViewId> ViewBookkeeping::DockedLocked() const {
    std::vector<ViewId> ids;
    for (const View& view : views_) {
        if (!view.floating) ids.push_back(view.id);
    }
    return ids;
}

std::vector<std::pair<ViewId, ViewBookkeeping::Rect>> ViewBookkeeping::Tile(int clientWidth,
                                                                            int clientHeight) {
    std::lock_guard lock(lock_);
    const std::vector<ViewId> docked = DockedLocked();
    std::vector<std::pair<ViewId, Rect>> placed;
    const int n = static_cast<int>(docked.size());
    if (n == 0) return placed;
    // Columns are the floor of the square root, rows enough to hold the rest. Example n = 5: 2
    // columns, 3 rows, each window W/2 by H/3; k = 3 lands in column 1, row 0. Pixels lost to
    // integer division stay unused.
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(n)));
    const int rows = (n + columns - 1) / columns;
    const int width = clientWidth / columns;
    const int height = clientHeight / rows;
    // Column by column, top to bottom.
    for (int k = 0; k < n; ++k) {
        placed.push_back({docked[static_cast<size_t>(k)],
                          Rect{(k / rows) * width, (k % rows) * height, width, height}});
    }
    return placed;
}

std::vector<std::pair<ViewId, ViewBookkeeping::Rect>> ViewBookkeeping::Cascade(int clientWidth,
                                                                               int clientHeight) {
    std::lock_guard lock(lock_);
    const std::vector<ViewId> docked = DockedLocked();
    std::vector<std::pair<ViewId, Rect>> placed;
    const int n = static_cast<int>(docked.size());
    // The first window sits furthest right at the top, the last at the left edge lowest, and all
    // share one size. Example n = 3: x 80, 40, 0 and y 0, 22, 44, each W-80 by H-44.
    for (int k = 0; k < n; ++k) {
        placed.push_back({docked[static_cast<size_t>(k)],
                          Rect{40 * (n - 1 - k), 22 * k, clientWidth - 40 * (n - 1),
                               clientHeight - 22 * (n - 1)}});
    }
    return placed;
}

}  // namespace ondrix
