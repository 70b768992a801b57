/*
 * Builds a snapshot view's panel and starts its view thread, then turns record navigation into
 * requests. Buttons, spin steps, keys and the record box all yield a record number that AskFor
 * posts to the frame. GoToRecord and RecordCompleted update the panel's count and number and queue
 * the display onto the view thread's CSnapView. Offsets the view reports come back by queued
 * signal into offsetMap_, which colours the channel grids. Only a view other than number 1 can be
 * made independent, and an independent view takes just the count from completed records.
 */
#include "views/CSnapBar.h"

#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/ProgramSettings.h"
#include "views/CSnapView.h"
#include "views/CTraceWnd.h"
#include "views/SpinButtons.h"
#include "views/TraceScreen.h"
#include "views/ViewTexts.h"
#include "views/ViewThread.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {

CSnapBar::CSnapBar(ViewContext context, const RecordSource* file, int number, QWidget* parent)
    : CViewBar(std::move(context), ViewSettingsStore::Kind::Snapshot, parent),
      file_(file),
      number_(number),
      screen_(std::make_shared<TraceScreen>()) {
    screen_->snapshot = true;
    screen_->snap.SetButtonFace(context_.settings->ButtonFaceColor);
    // 0xFF marks every channel position as having no offset value until the view reports a
    // record's offsets.
    offsetMap_.fill(0xFF);

    record_ = new QLineEdit(this);
    record_->setObjectName(QString::number(kRecordEdit));
    auto* spin = new SpinButtons(this);
    spin->setObjectName(QString::number(kRecordSpin));
    spin->hide();
    // Each button sends the key for the same move, so a click and a key press both go through
    // OnNavigationKey.
    const struct {
        int id;
        const char* text;
        int key;
    } buttons[] = {
        {kFirstButton, ViewTexts::kFirstRecord, Qt::Key_Home},
        {kPreviousButton, ViewTexts::kPreviousRecord, Qt::Key_Left},
        {kNextButton, ViewTexts::kNextRecord, Qt::Key_Right},
        {kLastButton, ViewTexts::kLastRecord, Qt::Key_End},
    };
    Extras()->addWidget(new QLabel(ViewTexts::kRecord, this), 0, 0, 1, 2);
    Extras()->addWidget(record_, 0, 2, 1, 2);
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.id));
        button->setFixedWidth(28);
        const int key = b.key;
        connect(button, &QPushButton::clicked, this, [this, key] { OnNavigationKey(key); });
        Extras()->addWidget(button, 1, column++);
    }
    independentButton_ = new QPushButton(this);
    independentButton_->setObjectName(QString::number(kIndependentButton));
    independentButton_->setCheckable(true);
    independentButton_->setToolTip(ViewTexts::kIndependentTip);
    // A closed chain while linked, a broken one while the view goes its own way.
    QIcon linkIcon(QStringLiteral(":/icons/views/snapshot-linked.svg"));
    linkIcon.addFile(QStringLiteral(":/icons/views/snapshot-independent.svg"), QSize(),
                     QIcon::Normal, QIcon::On);
    independentButton_->setIcon(linkIcon);
    // View number 1 is always linked: its button is disabled, and the toggle handler also keeps
    // independent_ false for it.
    independentButton_->setEnabled(number_ != 1);
    Extras()->addWidget(independentButton_, 0, 4);
    connect(independentButton_, &QPushButton::toggled, this,
            [this](bool on) { independent_ = on && number_ != 1; });
    connect(record_, &QLineEdit::returnPressed, this,
            [this] { ApplyEdit(kRecordEdit, record_->text()); });
    // A step up means the next record; any other step means the previous one.
    connect(spin, &SpinButtons::Step, this,
            [this](int step) { OnNavigationKey(step > 0 ? Qt::Key_Right : Qt::Key_Left); });

    // The factory captures copies of the shared pointers, the file and the limits rather than this
    // panel. Begin hands back the handler the thread made.
    auto screen = screen_;
    auto state = state_;
    std::array<int, 4> limits{context_.settings->OffsMv1, context_.settings->OffsMv2,
                              context_.settings->OffsMv3, context_.settings->OffsMv4};
    thread_ = std::make_unique<ViewThread>([screen, state, file, limits] {
        return std::make_unique<CSnapView>(screen, state, file, limits);
    });
    view_ = static_cast<CSnapView*>(thread_->Begin());

    traceWindow_ = MakeTraceWindow(view_, screen_);
    // The view emits from its own thread, so the copy into offsetMap_ is queued onto this panel's
    // thread. At most kChannelPositions bytes are copied; positions past a shorter array keep
    // their previous values.
    connect(
        view_, &CSnapView::OffsetsChanged, this,
        [this](const QByteArray& offsets) {
            std::copy_n(offsets.constData(), std::min<qsizetype>(offsets.size(), kChannelPositions),
                        offsetMap_.data());
            RedrawGrids();
        },
        Qt::QueuedConnection);

    // Saved settings are loaded only when WinLoad is non-zero.
    if (context_.settings->WinLoad != 0) CViewBar::Load(false);
    SetCaption(false);
    Exchange(true);
}

CSnapBar::~CSnapBar() {
    if (settings_.saveOnClose) Save();
    // The trace window is docked before its host is deleted, so a floating window first goes back
    // into the view area and its sub-window is what gets deleted. The view thread ends last, after
    // the window that copies its drawing is gone.
    if (traceWindow_) {
        traceWindow_->DockInViewArea();
        delete traceWindow_->Host();
    }
    ViewThread::End(thread_, context_.orphans);
}

CTraceWnd* CSnapBar::TraceWindow() {
    return traceWindow_;
}

TraceMailbox* CSnapBar::TraceInbox() {
    return view_ != nullptr ? &view_->Inbox() : nullptr;
}

void CSnapBar::SetChannelSet(const LabelTable* labels, const uint8_t* states, int pins,
                             int extras) {
    CViewBar::SetChannelSet(labels, states, pins, extras);
    // The grids colour each channel by its offset in the record shown.
    for (ChannelGrid* g : {DisplayGrid(), ReferenceGrid()}) g->SetValues(offsetMap_.data());
}

void CSnapBar::SetUp() {
    PostTrace(msg::SnapSetup{});
}

void CSnapBar::SetRecordCount(int64_t count) {
    recordCount_ = count;
}

void CSnapBar::SetIndependent(bool independent) {
    independentButton_->setChecked(independent);
}

bool CSnapBar::GoToRecord(int64_t n) {
    // The box shows 1-based numbers and the view reads 0-based ones: n = 5 shows file record 4.
    // The QPointer lets the queued call, run in the view's thread, skip a view that has already
    // been deleted.
    if (n < 1 || n > recordCount_) return false;
    currentRecord_ = n;
    QPointer<CSnapView> view(view_);
    QMetaObject::invokeMethod(
        view_,
        [view, n] {
            if (view) view->ShowFileRecord(n - 1);
        },
        Qt::QueuedConnection);
    ShowNumber();
    return true;
}

void CSnapBar::RecordCompleted(const SharedRecord& record, int32_t recordNumber) {
    // recordNumber is 0-based: record 9 makes the count 10 and, in a linked view, puts 10 in the
    // box. The count follows even in an independent view; -1 changes neither the count nor the
    // number.
    if (recordNumber >= 0) SetRecordCount(recordNumber + 1);
    if (independent_) return;
    if (recordNumber >= 0) {
        currentRecord_ = recordNumber + 1;
        ShowNumber();
    }
    QPointer<CSnapView> view(view_);
    QMetaObject::invokeMethod(
        view_,
        [view, record, recordNumber] {
            if (view) view->ShowCompleted(record, recordNumber);
        },
        Qt::QueuedConnection);
}

void CSnapBar::ShowNumber() {
    record_->setText(QString::number(currentRecord_));
    record_->selectAll();
}

void CSnapBar::AskFor(int64_t n) {
    // Navigation does not move this view itself: the request goes to the frame, and with no frame
    // it is dropped.
    if (context_.frame != nullptr) context_.frame->Post(msg::GoToRecord{n});
}

void CSnapBar::OnNavigationKey(int key) {
    // recordCount_ starts at -1, so nothing moves before a count is set.
    if (recordCount_ < 1) return;
    int64_t target = 0;
    switch (key) {
        case Qt::Key_PageUp:
            // Page moves stop at the ends. From record 3, Page Up gives max(3 - 8, 1) = 1; from
            // record 5 of 10, Page Down gives min(13, 10) = 10.
            target = std::max<int64_t>(currentRecord_ - kPageRecords, 1);
            break;
        case Qt::Key_PageDown:
            target = std::min<int64_t>(currentRecord_ + kPageRecords, recordCount_);
            break;
        case Qt::Key_Home:
            target = 1;
            break;
        case Qt::Key_End:
            target = recordCount_;
            break;
        case Qt::Key_Left:
            target = currentRecord_ - 1;
            break;
        case Qt::Key_Right:
            target = currentRecord_ + 1;
            break;
        default:
            return;
    }
    // Left from record 1 gives 0 and Right from the last record gives count + 1; both are dropped
    // here.
    if (target < 1 || target > recordCount_) return;
    AskFor(target);
}

void CSnapBar::keyPressEvent(QKeyEvent* event) {
    // Navigation keys are handled here and not passed on; any other key goes to the base panel.
    switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            OnNavigationKey(event->key());
            return;
        default:
            CViewBar::keyPressEvent(event);
    }
}

bool CSnapBar::ApplyEdit(int id, const QString& text) {
    // Other controls belong to the base panel.
    if (id != kRecordEdit) return CViewBar::ApplyEdit(id, text);
    bool number = false;
    const qlonglong n = text.trimmed().toLongLong(&number);
    // Text that is not a whole number, such as "abc", or a number outside 1..recordCount_ is
    // refused, and Beep is given the current record's number for the box.
    if (!number || n < 1 || n > recordCount_) {
        Beep(record_, QString::number(currentRecord_));
        return false;
    }
    AskFor(n);
    return true;
}

}  // namespace ondrix
