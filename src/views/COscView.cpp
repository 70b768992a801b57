#include "views/COscView.h"

#include <QTimer>
#include <chrono>
#include <mutex>

#include "engine/ChannelList.h"
#include "platform/CriticalSection.h"
#include "qt/MessageEvent.h"
#include "views/LiveViewState.h"
#include "views/TraceScreen.h"
#include "views/ViewMessages.h"

namespace ondrix {

namespace {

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
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { Handle(Message{kMsgRefresh, 0, 0}); });
    std::lock_guard lock(screen_->viewLock);
    screen_->renderer.SetRate(kStartRate, kStartLength);
}

COscView::~COscView() {
    inbox_.Detach();
}

bool COscView::TimerRunning() const {
    return timer_->isActive();
}

bool COscView::event(QEvent* event) {
    if (event->type() == MessageEvent::EventType()) {
        Handle(static_cast<MessageEvent*>(event)->Get());
        return true;
    }
    return QObject::event(event);
}

void COscView::Handle(const Message& m) {
    switch (m.id) {
        case kMsgSelection:
            OnLayout();
            break;
        case kMsgNewData:
            OnNewData(m.wParam, m.lParam);
            break;
        case kMsgCaption:
            emit CaptionState(m.wParam != 0, m.lParam == 0);
            break;
        case kMsgRate:
            OnRate(m.wParam, m.lParam);
            break;
        case kMsgDisplayFilter:
            if (m.wParam == 0) {
                filter_.SetLowPass(state_->lowPass, rate_);
            } else {
                filter_.SetHighPass(state_->highPass, rate_);
            }
            break;
        case kMsgRefresh:
            OnRefresh();
            break;
        case kMsgRefreshPeriod:
            if (m.wParam >= 1 && m.wParam <= 999) {
                timerMs_ = static_cast<int>(m.wParam);
                if (timer_->isActive()) timer_->start(timerMs_);
            }
            break;
        case kMsgZero: {
            std::lock_guard lock(screen_->viewLock);
            screen_->renderer.RequestZero();
            break;
        }
        case kMsgScroll: {
            std::lock_guard lock(screen_->viewLock);
            screen_->renderer.SetScrolling(m.wParam != 0);
            break;
        }
        case kMsgStopRefresh:
            StopTimer();
            break;
        case kMsgViewSize: {
            StopTimer();
            width_ = static_cast<int>(m.wParam);
            height_ = static_cast<int>(m.lParam);
            std::lock_guard lock(screen_->viewLock);
            screen_->renderer.Resize(width_, height_);
            break;
        }
        default:  // the Test command and anything else: nothing to do
            break;
    }
    Notify();
}

void COscView::OnLayout() {
    layout_ = state_->Layout();
    filter_.Rebuild(layout_->NTraces(), state_->lowPass, state_->highPass, rate_);
    std::lock_guard lock(screen_->viewLock);
    screen_->renderer.SetColors(state_->Colors());
    screen_->renderer.SetLayout(*layout_);
}

void COscView::OnRate(intptr_t rate, intptr_t length) {
    if (rate > 0) rate_ = static_cast<int>(rate);
    layout_ = state_->Layout();
    filter_.Rebuild(layout_->NTraces(), state_->lowPass, state_->highPass, rate_);
    StopTimer();
    std::lock_guard lock(screen_->viewLock);
    TraceRenderer& r = screen_->renderer;
    r.SetRate(static_cast<int>(rate), static_cast<int>(length));
    r.SetLayout(*layout_);
    r.Resize(width_, height_);
}

void COscView::OnNewData(intptr_t n, intptr_t list) {
    if (n <= 0 || list == 0) {
        std::lock_guard lock(screen_->viewLock);
        screen_->renderer.ReleasePages();
        return;
    }
    const auto* channels = reinterpret_cast<const ChannelList*>(list);
    {
        // The buffers are read under the data lock: the next Go frees them.
        std::unique_lock<CriticalSection> data;
        if (dataLock_ != nullptr) data = std::unique_lock(*dataLock_);
        deriver_.Read(channels->Data(), channels->Count(), static_cast<int>(n), *layout_);
    }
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
        startTimer = r.DrawBlock(deriver_, params, filter_.HighPass().Active());
    }
    if (startTimer && !timer_->isActive()) StartTimer();
}

void COscView::OnRefresh() {
    TraceRenderer::Refreshed result;
    {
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
    QRect dirty;
    {
        std::lock_guard lock(screen_->viewLock);
        dirty = screen_->renderer.TakeDirty();
    }
    if (!dirty.isEmpty()) emit Changed(dirty);
}

}  // namespace ondrix
