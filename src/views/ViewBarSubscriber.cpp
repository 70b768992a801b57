/*
 * Forwards the engine's calls for one view to its control panel. Trace and panel messages go
 * straight into the panel's mailboxes. Grid redraws, channel counts and the live channel set are
 * queued to the panel's thread through a guarded pointer, so they are dropped once the panel is
 * deleted.
 */
#include "views/ViewBarSubscriber.h"

#include <QMetaObject>
#include <utility>

#include "views/CViewBar.h"

namespace ondrix {

ViewBarSubscriber::ViewBarSubscriber(CViewBar* bar, ViewKind kind,
                                     std::function<void(int pins, int extras)> liveChannelSet)
    : bar_(bar),
      kind_(kind),
      trace_(bar->TraceInbox()),
      panel_(&bar->Inbox()),
      liveChannelSet_(std::move(liveChannelSet)) {}

void ViewBarSubscriber::PostTrace(const TraceMessage& message) {
    // The bar may give no trace mailbox; trace messages are then dropped.
    if (trace_ != nullptr) trace_->Post(message);
}

void ViewBarSubscriber::PostPanel(const PanelMessage& message) {
    panel_->Post(message);
}

// The cycle asks from its own thread: the grids repaint on the window's.
void ViewBarSubscriber::RedrawGrids() {
    // The pointer is checked again when the queued call runs, since the panel can be deleted
    // between posting and running.
    QPointer<CViewBar> guarded = bar_;
    QMetaObject::invokeMethod(
        guarded,
        [guarded] {
            if (guarded) guarded->RedrawGrids();
        },
        Qt::QueuedConnection);
}

void ViewBarSubscriber::SetChannelCounts(int pins, int extras) {
    QPointer<CViewBar> guarded = bar_;
    QMetaObject::invokeMethod(
        guarded,
        [guarded, pins, extras] {
            if (guarded) guarded->SetChannelCounts(pins, extras);
        },
        Qt::QueuedConnection);
}

void ViewBarSubscriber::TakeLiveChannelSet(int pins, int extras) {
    // Without a callback only the counts are taken, through the same queued path.
    if (!liveChannelSet_) {
        SetChannelCounts(pins, extras);
        return;
    }
    QPointer<CViewBar> guarded = bar_;
    QMetaObject::invokeMethod(
        guarded,
        [guarded, take = liveChannelSet_, pins, extras] {
            if (guarded) take(pins, extras);
        },
        Qt::QueuedConnection);
}

}  // namespace ondrix
