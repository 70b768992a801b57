#pragma once

#include <QObject>
#include <QRect>
#include <memory>

#include "dsp/DisplayFilter.h"
#include "engine/TraceMessage.h"
#include "qt/QtMailbox.h"
#include "views/TraceDeriver.h"

class QTimer;

namespace ondrix {

class CriticalSection;
class LiveViewState;
class TraceLayout;
struct TraceScreen;

// The live trace window's message handling, in its view thread: new data,
// layout, rate and length, filters, zero, scrolling and the refresh timer.
// It draws through the renderer under the view lock; the visible window only
// copies the result.
class COscView : public QObject {
    Q_OBJECT

  public:
    static constexpr int kStartRate = 2048;
    static constexpr int kStartLength = 8;

    COscView(std::shared_ptr<TraceScreen> screen, std::shared_ptr<LiveViewState> state,
             CriticalSection* dataLock);
    ~COscView() override;

    // Where the acquisition cycle, the frame and the panel post to.
    TraceMailbox& Inbox() { return inbox_; }
    bool TimerRunning() const;
    // Handles one message now (the loop calls this for posted ones).
    void Handle(const TraceMessage& message);

  signals:
    // Part of the window to copy again.
    void Changed(QRect area);
    // Caption state for the window: active, and whether to tell the frame.
    void CaptionState(bool active, bool tellFrame);

  private:
    void OnNewData(const msg::NewData& block);
    void OnLayout();
    void OnRate(const msg::Rate& rate);
    void OnRefresh();
    void StartTimer();
    void StopTimer();
    void Notify();

    std::shared_ptr<TraceScreen> screen_;
    std::shared_ptr<LiveViewState> state_;
    std::shared_ptr<const TraceLayout> layout_;
    CriticalSection* dataLock_;
    QtMailbox<TraceMessage> inbox_{this, [this](const TraceMessage& m) { Handle(m); }};
    QTimer* timer_ = nullptr;
    DisplayFilter filter_;
    TraceDeriver deriver_;
    int rate_ = kStartRate;
    int timerMs_ = 20;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace ondrix
