#pragma once

#include <QPointer>
#include <functional>

#include "engine/ViewSubscriber.h"
#include "views/ViewKind.h"

namespace ondrix {

class CViewBar;

// A view as the engine's list holds it: its control panel and trace window.
// Called from the cycle's thread or the window thread under the view-list
// lock (see ViewSubscriber); the mailboxes take messages from any thread and
// the grid work is queued to the window thread, where it is skipped once the
// panel is gone.
class ViewBarSubscriber final : public ViewSubscriber {
  public:
    // liveChannelSet: how a snapshot view takes the live channel set at Go,
    // run on the window thread; empty: it only takes the live counts.
    ViewBarSubscriber(CViewBar* bar, ViewKind kind,
                      std::function<void(int pins, int extras)> liveChannelSet = {});

    bool ShowsLiveSignal() const override { return kind_ == ViewKind::Oscilloscope; }
    void PostTrace(const TraceMessage& message) override;
    void PostPanel(const PanelMessage& message) override;
    void RedrawGrids() override;
    void SetChannelCounts(int pins, int extras) override;
    void TakeLiveChannelSet(int pins, int extras) override;

  private:
    const QPointer<CViewBar> bar_;
    const ViewKind kind_;
    TraceMailbox* const trace_;
    PanelMailbox* const panel_;
    const std::function<void(int, int)> liveChannelSet_;
};

}  // namespace ondrix
