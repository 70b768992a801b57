#include "shell/ViewBookkeeping.h"

#include <cmath>
#include <mutex>

#include "platform/CriticalSection.h"

namespace ondrix {

ViewBookkeeping::ViewBookkeeping(ViewLists& lists, CriticalSection& viewListLock)
    : lists_(lists), lock_(viewListLock) {}

int ViewBookkeeping::NextNumber(PanelKind kind) const {
    return (kind == PanelKind::Oscilloscope ? oscNumber_ : snapNumber_) + 1;
}

int ViewBookkeeping::Add(const TraceEntry& trace, const PanelEntry& panel, void* panelWindow,
                         void* traceWindow) {
    const int number = NextNumber(panel.kind);
    if (panel.kind == PanelKind::Oscilloscope) {
        ++oscCount_;
        ++oscNumber_;
    } else {
        ++snapCount_;
        ++snapNumber_;
    }
    std::lock_guard lock(lock_);
    lists_.panels.push_back(panel);
    lists_.traces.push_back(trace);
    views_.push_back(
        View{trace.mailbox, panel.kind, number, false, false, panelWindow, traceWindow, ++lastId_});
    current_ = trace.mailbox;
    return number;
}

int ViewBookkeeping::IndexOf(TraceMailbox* trace) const {
    for (size_t i = 0; i < views_.size(); ++i) {
        if (views_[i].trace == trace) return static_cast<int>(i);
    }
    return -1;
}

const ViewBookkeeping::View* ViewBookkeeping::Find(TraceMailbox* trace) const {
    const int i = IndexOf(trace);
    return i < 0 ? nullptr : &views_[static_cast<size_t>(i)];
}

ViewBookkeeping::CloseOutcome ViewBookkeeping::Close(TraceMailbox* trace, bool running,
                                                     bool fileOpen, View* closed) {
    std::lock_guard lock(lock_);
    const int index = IndexOf(trace);
    if (index < 0) return CloseOutcome::NotFound;
    const View& view = views_[static_cast<size_t>(index)];
    if (view.kind == PanelKind::Snapshot && fileOpen) {
        for (const View& other : views_) {
            if (other.kind != PanelKind::Snapshot) continue;
            if (other.trace == trace) return CloseOutcome::AskToCloseFile;
            break;
        }
    }
    if (view.kind == PanelKind::Oscilloscope && running && oscCount_ == 1) {
        return CloseOutcome::LastLiveView;
    }

    if (closed != nullptr) *closed = view;
    int& count = view.kind == PanelKind::Oscilloscope ? oscCount_ : snapCount_;
    int& number = view.kind == PanelKind::Oscilloscope ? oscNumber_ : snapNumber_;
    --count;
    if (view.number == number) --number;
    if (count == 0) number = 0;

    lists_.traces.erase(lists_.traces.begin() + index);
    lists_.panels.erase(lists_.panels.begin() + index);
    views_.erase(views_.begin() + index);
    if (views_.empty()) {
        current_ = nullptr;
    } else {
        const size_t next = std::min(static_cast<size_t>(index), views_.size() - 1);
        current_ = views_[next].trace;
    }
    return CloseOutcome::Closed;
}

std::vector<TraceMailbox*> ViewBookkeeping::TracesToClose() {
    std::lock_guard lock(lock_);
    current_ = nullptr;
    std::vector<TraceMailbox*> traces;
    for (const View& view : views_) traces.push_back(view.trace);
    return traces;
}

std::vector<uint64_t> ViewBookkeeping::IdsToClose() {
    std::vector<uint64_t> ids;
    for (const View& view : views_) ids.push_back(view.id);
    TracesToClose();
    return ids;
}

TraceMailbox* ViewBookkeeping::TraceOf(uint64_t id) const {
    for (const View& view : views_) {
        if (view.id == id) return view.trace;
    }
    return nullptr;
}

bool ViewBookkeeping::Activate(TraceMailbox* trace) {
    // Never waits: activation must not queue behind a cycle's posting.
    const std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    const int index = IndexOf(trace);
    if (index >= 0) {
        current_ = trace;
        for (View& view : views_) view.active = view.trace == trace;
    }
    return index >= 0;
}

void ViewBookkeeping::SetFloating(TraceMailbox* trace, bool floating) {
    std::lock_guard lock(lock_);
    const int index = IndexOf(trace);
    if (index >= 0) views_[static_cast<size_t>(index)].floating = floating;
}

std::vector<TraceMailbox*> ViewBookkeeping::FloatingViews() const {
    std::vector<TraceMailbox*> traces;
    for (const View& view : views_) {
        if (view.floating) traces.push_back(view.trace);
    }
    return traces;
}

std::vector<TraceMailbox*> ViewBookkeeping::DockedLocked() const {
    std::vector<TraceMailbox*> traces;
    for (const View& view : views_) {
        if (!view.floating) traces.push_back(view.trace);
    }
    return traces;
}

std::vector<std::pair<TraceMailbox*, ViewBookkeeping::Rect>> ViewBookkeeping::Tile(
    int clientWidth, int clientHeight) {
    std::lock_guard lock(lock_);
    const std::vector<TraceMailbox*> docked = DockedLocked();
    std::vector<std::pair<TraceMailbox*, Rect>> placed;
    const int n = static_cast<int>(docked.size());
    if (n == 0) return placed;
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

std::vector<std::pair<TraceMailbox*, ViewBookkeeping::Rect>> ViewBookkeeping::Cascade(
    int clientWidth, int clientHeight) {
    std::lock_guard lock(lock_);
    const std::vector<TraceMailbox*> docked = DockedLocked();
    std::vector<std::pair<TraceMailbox*, Rect>> placed;
    const int n = static_cast<int>(docked.size());
    for (int k = 0; k < n; ++k) {
        placed.push_back({docked[static_cast<size_t>(k)],
                          Rect{40 * (n - 1 - k), 22 * k, clientWidth - 40 * (n - 1),
                               clientHeight - 22 * (n - 1)}});
    }
    return placed;
}

}  // namespace ondrix
