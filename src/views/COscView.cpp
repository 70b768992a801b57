/*
 * Turns messages posted to a live view's mailbox into drawing, in the view thread. Every change to
 * the renderer is made while holding the screen's view lock, and after each message the renderer's
 * dirty rectangle is sent out with Changed for the visible window to copy. New data is read from
 * the channel buffers under the optional data lock, then derived, filtered and drawn. A drawn
 * block can start the refresh timer, whose ticks advance the renderer until it asks for the timer
 * to stop. Rate, size and stop messages halt the timer, and only new data starts it again.
 */
#include "views/COscView.h"

#include <QTimer>
#include <chrono>
#include <mutex>
#include <variant>

#include "engine/ChannelList.h"
#include "platform/CriticalSection.h"
#include "platform/Overloaded.h"
#include "views/LiveViewState.h"
#include "views/TraceScreen.h"

namespace ondrix {

namespace {

// A steady clock reading of 0 ms comes back as 1.
int64_t NowMs() {
    using namespace std::chrono;
    // Never 0: 0 means "not started" to the renderer.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

}  // namespace

COscView::COscView(std::shared_ptr<TraceScreen> screen, std::shared_ptr<LiveViewState> state,
                   CriticalSection* dataLock)
    : screen_(std::move(screen)),
      state_(std::move(state)),
      layout_(state_->Layout()),
      dataLock_(dataLock),
      timer_(new QTimer(this)) {
    // Each tick refreshes the renderer, then sends whatever it marked dirty; the precise timer
    // type keeps ticks close to timerMs_ milliseconds.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        OnRefresh();
        Notify();
    });
    // The renderer is shared with the visible window, so even the starting rate of 2048 and length
    // 8 are set under the view lock.
    std::lock_guard lock(screen_->viewLock);
    screen_->renderer.SetRate(kStartRate, kStartLength);
}

COscView::~COscView() {
    inbox_.Detach();
}

bool COscView::TimerRunning() const {
    return timer_->isActive();
}

// Each alternative updates this handler's state or the renderer; every message, even one that is
// ignored, ends in Notify below.
void COscView::Handle(const TraceMessage& message) {
    std::visit(Overloaded{
                   [this](const msg::Relayout&) { OnLayout(); },
                   [this](const msg::NewData& m) { OnNewData(m); },
                   [this](const msg::Caption& m) { emit CaptionState(m.active, m.tellFrame); },
                   [this](const msg::Rate& m) { OnRate(m); },
                   [this](const msg::DisplayFilterChanged& m) {
                       // Only the changed filter is rebuilt, at the current rate_.
                       if (m.which == msg::FilterKind::LowPass) {
                           filter_.SetLowPass(state_->lowPass, rate_);
                       } else {
                           filter_.SetHighPass(state_->highPass, rate_);
                       }
                   },
                   [this](const msg::RefreshPeriod& m) {
                       // Periods outside 1..999 ms are ignored. A running timer restarts at once
                       // with the new period; a stopped one keeps it for the next StartTimer.
                       if (m.ms >= 1 && m.ms <= 999) {
                           timerMs_ = m.ms;
                           if (timer_->isActive()) timer_->start(timerMs_);
                       }
                   },
                   [this](const msg::Zero&) {
                       std::lock_guard lock(screen_->viewLock);
                       screen_->renderer.RequestZero();
                   },
                   [this](const msg::Scroll& m) {
                       std::lock_guard lock(screen_->viewLock);
                       screen_->renderer.SetScrolling(m.on);
                   },
                   [this](const msg::StopRefresh&) { StopTimer(); },
                   [this](const msg::ViewSize& m) {
                       // After a resize the timer stays stopped until a drawn block asks for it
                       // again.
                       StopTimer();
                       width_ = m.width;
                       height_ = m.height;
                       std::lock_guard lock(screen_->viewLock);
                       screen_->renderer.Resize(width_, height_);
                   },
                   // A live view has no records to set up and nothing to test.
                   [](const msg::SnapSetup&) {},
                   [](const msg::Test&) {},
                   [this](const msg::Marker& m) {
                       std::lock_guard lock(screen_->viewLock);
                       screen_->renderer.AddMarker(m.sample, m.text);
                   },
               },
               message);
    Notify();
}

void COscView::OnLayout() {
    // The layout pointer is kept so that OnNewData reads and derives with the same layout the
    // renderer was given.
    layout_ = state_->Layout();
    filter_.Rebuild(layout_->NTraces(), state_->lowPass, state_->highPass, rate_);
    std::lock_guard lock(screen_->viewLock);
    screen_->renderer.SetColors(state_->Colors());
    screen_->renderer.SetLayout(*layout_);
}

void COscView::OnRate(const msg::Rate& rate) {
    // A rate of 0 or less keeps the previous rate_ for the filters. After its rate and layout
    // change, the renderer is resized to the last known view size.
    if (rate.rate > 0) rate_ = rate.rate;
    layout_ = state_->Layout();
    filter_.Rebuild(layout_->NTraces(), state_->lowPass, state_->highPass, rate_);
    StopTimer();
    std::lock_guard lock(screen_->viewLock);
    TraceRenderer& r = screen_->renderer;
    r.SetRate(rate.rate, rate.lengthSec);
    r.SetLayout(*layout_);
    r.Resize(width_, height_);
}

void COscView::OnNewData(const msg::NewData& block) {
    // An empty block, or one without channels, only releases the renderer's pages.
    if (block.count <= 0 || block.channels == nullptr) {
        std::lock_guard lock(screen_->viewLock);
        screen_->renderer.ReleasePages();
        return;
    }
    {
        // The buffers are read under the data lock: the next Go frees them.
        std::unique_lock<CriticalSection> data;
        // Without a data lock the buffers are read with no lock held.
        if (dataLock_ != nullptr) data = std::unique_lock(*dataLock_);
        deriver_.Read(block.channels->Data(), block.channels->Count(), block.count, *layout_);
    }
    // The pending reset is read before Finish is handed the filter, and it is passed on to the
    // renderer as a reset request.
    const bool reset = filter_.ResetPending();
    deriver_.Finish(*layout_, filter_);
    DrawParams params;
    params.scaleCounts = state_->scaleCounts;
    params.bpScaleCounts = state_->bpScaleCounts;
    params.showTrigger = state_->showTrigger;
    bool startTimer = false;
    {
        std::lock_guard lock(screen_->viewLock);
        TraceRenderer& r = screen_->renderer;
        r.SetColors(state_->Colors());
        if (reset) r.RequestReset();
        // DrawBlock says whether the timer should run. The timer is started only when it is not
        // already active, so each block does not restart a running period.
        startTimer = r.DrawBlock(deriver_, params, filter_.HighPass().Active(), block.first);
    }
    if (startTimer && !timer_->isActive()) StartTimer();
}

void COscView::OnRefresh() {
    TraceRenderer::Refreshed result;
    {
        // The view lock is held either way before the renderer advances to the current time.
        std::unique_lock<CriticalSection> lock(screen_->viewLock, std::try_to_lock);
        if (!lock.owns_lock()) lock.lock();
        result = screen_->renderer.Refresh(NowMs());
    }
    if (result == TraceRenderer::Refreshed::StopTimer) StopTimer();
}

void COscView::StartTimer() {
    timer_->start(timerMs_);
}

void COscView::StopTimer() {
    timer_->stop();
}

void COscView::Notify() {
    // The dirty rectangle is taken under the lock and sent after the lock is released; an empty
    // one sends nothing.
    QRect dirty;
    {
        std::lock_guard lock(screen_->viewLock);
        dirty = screen_->renderer.TakeDirty();
    }
    if (!dirty.isEmpty()) emit Changed(dirty);
}

}  // namespace ondrix
