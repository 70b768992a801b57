/*
 * Control panel of an oscilloscope view: on top of the common panel it adds a trace length with
 * spin buttons, a scrolling box and a Zero button, and forwards each change to the view as a trace
 * message. The constructor sets defaults, builds the widgets, starts the view thread that builds
 * the COscView, wraps it in a trace window, optionally loads saved settings and then sends the
 * timers and fills the controls, in that order. The destructor stops refreshing, saves when asked,
 * removes the trace window with its frame and ends the thread.
 */
#include "views/COscBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/ProgramSettings.h"
#include "views/COscView.h"
#include "views/CTraceWnd.h"
#include "views/SpinButtons.h"
#include "views/TraceScreen.h"
#include "views/ViewTexts.h"
#include "views/ViewThread.h"

namespace ondrix {

COscBar::COscBar(ViewContext context, QWidget* parent)
    : CViewBar(std::move(context), ViewSettingsStore::Kind::Oscilloscope, parent),
      screen_(std::make_shared<TraceScreen>()) {
    // Defaults for a fresh view; Load below may replace them.
    settings_.lengthSec = 8;
    settings_.scrolling = false;

    length_ = new QLineEdit(this);
    length_->setObjectName(QString::number(kLengthEdit));
    auto* lengthSpin = new SpinButtons(this);
    lengthSpin->setObjectName(QString::number(kLengthSpin));
    scrolling_ = new QCheckBox(ViewTexts::kScrolling, this);
    scrolling_->setObjectName(QString::number(kScrollingBox));
    zero_ = new QPushButton(ViewTexts::kZero, this);
    zero_->setObjectName(QString::number(kZeroButton));
    Extras()->addWidget(new QLabel(ViewTexts::kLength, this), 0, 0);
    Extras()->addWidget(length_, 0, 1);
    Extras()->addWidget(lengthSpin, 0, 2);
    Extras()->addWidget(scrolling_, 1, 0, 1, 2);
    Extras()->addWidget(zero_, 1, 2);
    connect(length_, &QLineEdit::returnPressed, this,
            [this] { ApplyEdit(kLengthEdit, length_->text()); });
    connect(lengthSpin, &SpinButtons::Step, this, &COscBar::OnLengthSpin);
    connect(scrolling_, &QCheckBox::clicked, this, [this](bool on) {
        settings_.scrolling = on;
        PostTrace(msg::Scroll{on});
    });
    connect(zero_, &QPushButton::clicked, this, [this] { PostTrace(msg::Zero{}); });

    // The view thread makes the handler inside itself; it exists when Begin returns.
    auto screen = screen_;
    // Copies are captured, not this, because the factory runs on the view thread.
    auto state = state_;
    CriticalSection* dataLock = context_.dataLock;
    thread_ = std::make_unique<ViewThread>(
        [screen, state, dataLock] { return std::make_unique<COscView>(screen, state, dataLock); });
    // The cast relies on the factory above always making a COscView.
    view_ = static_cast<COscView*>(thread_->Begin());

    // Needs view_, so it can only come after Begin.
    traceWindow_ = MakeTraceWindow(view_, screen_);

    // Without WinLoad the defaults stay; PostTimers then sends whichever values are in place.
    if (context_.settings->WinLoad != 0) CViewBar::Load(false);
    PostTimers();
    SetCaption(false);
    Exchange(true);
}

COscBar::~COscBar() {
    // Refreshing stops before the settings are saved and the window goes.
    PostTrace(msg::StopRefresh{});
    if (settings_.saveOnClose) Save();
    if (traceWindow_) {
        traceWindow_->DockInViewArea();
        // With the view-area frame around it, so no empty frame is left behind.
        delete traceWindow_->Host();
    }
    // The thread is ended with the orphan list from the context.
    ViewThread::End(thread_, context_.orphans);
}

TraceMailbox* COscBar::TraceInbox() {
    // Null until the view thread has produced the view.
    return view_ != nullptr ? &view_->Inbox() : nullptr;
}

void COscBar::PostTimers() {
    PostTrace(msg::RefreshPeriod{settings_.timerMs});
    PostTrace(msg::Scroll{settings_.scrolling});
    PostTrace(msg::Rate{0, settings_.lengthSec});
}

// Posts the timers after the base load whether it succeeded or not, so the view follows the
// settings now held.
bool COscBar::Load(bool full, std::string_view section) {
    const bool ok = CViewBar::Load(full, section);
    PostTimers();
    return ok;
}

void COscBar::OnLengthSpin(int step) {
    // One-second steps held in 1..999; at a limit nothing is redrawn or sent. Example: 999 stepped
    // up stays 999 and returns early.
    const int next = std::clamp(settings_.lengthSec + (step > 0 ? 1 : -1), 1, 999);
    if (next == settings_.lengthSec) return;
    settings_.lengthSec = next;
    Exchange(true, kLengthEdit);
    PostTrace(msg::Rate{0, next});
}

bool COscBar::ApplyEdit(int id, const QString& text) {
    // Only the length edit is handled here; every other control goes to the base class.
    if (id != kLengthEdit) return CViewBar::ApplyEdit(id, text);
    bool number = false;
    const int v = text.trimmed().toInt(&number);
    // A non-number or an out-of-range value beeps and puts the old length back: typing 0 over the
    // default restores "8", and nothing is sent.
    if (!number || v < 1 || v > 999) {
        Beep(length_, QString::number(settings_.lengthSec));
        return false;
    }
    settings_.lengthSec = v;
    PostTrace(msg::Rate{0, v});
    return true;
}

void COscBar::Exchange(bool toControls, int id) {
    // The base class exchanges its controls first; id below 0 means all controls.
    CViewBar::Exchange(toControls, id);
    const bool all = id < 0;
    if (toControls) {
        if (all || id == kLengthEdit) length_->setText(QString::number(settings_.lengthSec));
        if (all || id == kScrollingBox) scrolling_->setChecked(settings_.scrolling);
    } else if (all || id == kScrollingBox) {
        settings_.scrolling = scrolling_->isChecked();
    }
}

}  // namespace ondrix
