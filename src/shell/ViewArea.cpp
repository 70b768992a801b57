/*
 * Manages the window's view area, a vertical splitter that Build makes with an MDI area of trace
 * windows above and a tab widget of view panels below. The tab widget stays hidden until a panel
 * arrives. Opening a view registers it in views_, docks its trace window, wraps its panel in a
 * scrolling tab page and retiles. Closing goes through views_.Close, whose outcome may instead ask
 * to close the file or refuse. OnViewEvent routes close, activation and record events, and linked
 * snapshot views share commonRecord. The traces' share of the splitter is kept as a fraction of
 * kSplitScale and restored whenever the tabs reappear.
 */
#include "shell/ViewArea.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <variant>

#include "platform/Overloaded.h"
#include "platform/UserPrompt.h"
#include "session/AcquisitionSession.h"
#include "settings/ProgramSettings.h"
#include "shell/ShellTexts.h"
#include "views/COscBar.h"
#include "views/CSnapBar.h"
#include "views/CTraceWnd.h"
#include "views/ViewBarSubscriber.h"

namespace ondrix {

namespace {

// Delay before CloseAllViews closes the last view, after the queued closes of the others.
constexpr int kCloseAllLastDelayMs = 300;
// The split is stored as the traces' share out of this scale; e.g. if the scale were 1000, a value
// of 750 would give the traces three quarters of the height.
constexpr int kSplitScale = ProgramSettings::kViewSplitMax;

QString ViewName(ViewKind kind, int number) {
    return QString(kind == ViewKind::Oscilloscope ? ShellTexts::kOscName : ShellTexts::kSnapName)
        .arg(number);
}

}  // namespace

ViewArea::ViewArea(ProgramSettings& settings, AcquisitionSession& session, UserPrompt& prompt,
                   const std::unique_ptr<LabelTable>& labels, Hooks hooks)
    : settings_(settings),
      session_(session),
      prompt_(prompt),
      labels_(labels),
      hooks_(std::move(hooks)),
      views_(session.Views(), session.ViewListLock()) {}

ViewArea::~ViewArea() {
    mailbox_.Detach();
}

QSplitter* ViewArea::Build(QWidget* parent) {
    splitter_ = new QSplitter(Qt::Vertical, parent);
    area_ = new QMdiArea(splitter_);
    area_->setObjectName("viewArea");
    area_->setBackground(Qt::black);
    // The filter on the viewport lets eventFilter keep a tiled layout tiled on resize.
    area_->viewport()->installEventFilter(this);
    tabs_ = new QTabWidget(splitter_);
    tabs_->setObjectName("viewTabs");
    tabs_->hide();
    // Extra height goes to the trace area, while the tab pane keeps its size.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { RememberViewSplit(); });
    return splitter_;
}

void ViewArea::DetachMailbox() {
    mailbox_.Detach();
}

void ViewArea::CloseForGood() {
    // Views still open go now, not as child widgets after the engine is gone;
    // the tabs also hold closed panels whose deletion is still pending.
    for (const ViewId id : views_.IdsToClose()) views_.Close(id, false, false);
    // Deleting the tab widget now also deletes its pages, including those whose deleteLater is
    // still pending.
    delete tabs_;
    tabs_ = nullptr;
    // Their threads read the channel list under the data lock.
    orphans_.JoinAll();
}

// ---- opening ------------------------------------------------------------------

void ViewArea::OpenView(ViewKind kind) {
    if (kind == ViewKind::Snapshot) {
        OpenSnapshotView();
        return;
    }
    const ViewId id = views_.NewId();
    auto* bar = new COscBar(MakeViewContext(kind, id));
    // One engine snapshot supplies both the pin and the extra channel counts.
    const EngineSnapshot engine = session_.Engine();
    bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), engine.pinCount,
                       engine.extraCount);
    AddView(id, kind, std::make_shared<ViewBarSubscriber>(bar, kind), bar, bar->TraceWindow());
    if (settings_.WinLoad != 0) bar->Load(true);
    PlaceNewView(id);
    // A view opened mid-run is sent the current data rate at once; a stopped engine posts nothing.
    if (session_.Engine().running) {
        bar->TraceInbox()->Post(msg::Rate{hooks_.dataRate(), 0});
    }
}

ViewContext ViewArea::MakeViewContext(ViewKind kind, ViewId id) {
    ViewContext context;
    context.id = id;
    context.settings = &settings_;
    context.frame = &mailbox_;
    context.dockArea = area_;
    context.dataLock = &session_.DataLock();
    context.orphans = &orphans_;
    // The settings section is the view's name, e.g. NextNumber 3 for an oscilloscope gives "Osc
    // 3".
    context.section = ViewName(kind, views_.NextNumber(kind)).toStdString();
    // Read at each call, so the title follows files opened after the view; it is empty while no
    // file is open.
    context.fileTitle = [this] {
        const FileSnapshot file = session_.File();
        return file.open ? QString::fromStdString(file.title) : QString();
    };
    // Captures the id rather than a pointer, so the bookkeeping entry is looked up when the call
    // happens.
    context.onFloating = [this, id](bool floating) { views_.SetFloating(id, floating); };
    return context;
}

void ViewArea::OpenSnapshotView() {
    const ViewId id = views_.NewId();
    const int number = views_.NextNumber(ViewKind::Snapshot);
    auto* bar =
        new CSnapBar(MakeViewContext(ViewKind::Snapshot, id), session_.ViewedFile(), number);
    const FileSnapshot file = session_.File();
    // The file counts as known when it is being read or a recording has been set up; the panel
    // then shows the file's channels and record count instead of the live engine's.
    const bool fileKnown = file.reading || (file.writing && file.setUp);
    if (fileKnown) {
        const AcquisitionSession::FileChannelSet set = session_.FileChannels();
        bar->SetChannelSet(set.labels, set.states, set.positions, set.exg);
        bar->SetRecordCount(file.records);
    } else {
        const EngineSnapshot engine = session_.Engine();
        bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), engine.pinCount,
                           engine.extraCount);
    }
    // Run on this thread, with the panel still there.
    const auto takeLiveChannelSet = [this, bar](int pins, int extras) {
        // labels_ is read at call time, so a label table replaced later is the one used.
        bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), pins, extras);
    };
    AddView(id, ViewKind::Snapshot,
            std::make_shared<ViewBarSubscriber>(bar, ViewKind::Snapshot, takeLiveChannelSet), bar,
            bar->TraceWindow());
    if (settings_.WinLoad != 0) bar->Load(true);
    PlaceNewView(id);
    bar->SetUp();
    if (fileKnown && session_.File().records > 0) {
        // The linked views' record, read or being written; the box says so
        // and the keys step from it.
        bar->GoToRecord(std::max(views_.commonRecord, 1));
    }
}

std::vector<CSnapBar*> ViewArea::SnapshotPanels() const {
    std::vector<CSnapBar*> panels;
    for (const ViewBookkeeping::View& view : views_.Views()) {
        if (view.kind != ViewKind::Snapshot) continue;
        // Entries whose panel is not a CSnapBar give null here and are skipped.
        if (auto* bar = qobject_cast<CSnapBar*>(view.panel)) {
            panels.push_back(bar);
        }
    }
    return panels;
}

int ViewArea::AddView(ViewId id, ViewKind kind, std::shared_ptr<ViewSubscriber> subscriber,
                      CViewBar* panel, CTraceWnd* traceWindow) {
    const int number = views_.Add(id, kind, std::move(subscriber), panel, traceWindow);
    // addSubWindow wraps the trace window in a QMdiSubWindow; CloseView, PlaceViews and
    // eventFilter later reach that wrapper as its parent.
    if (traceWindow != nullptr) area_->addSubWindow(traceWindow)->show();
    if (panel != nullptr) {
        // Scrolled when the split leaves it less than it needs, so the
        // traces keep most of the height.
        auto* page = new QScrollArea;
        page->setFrameShape(QFrame::NoFrame);
        page->setWidgetResizable(true);
        page->setWidget(panel);
        tabs_->addTab(page, ViewName(kind, number));
        tabs_->setCurrentWidget(page);
    }
    ShowViewTabs();
    // Run after every add and every close.
    hooks_.commandsChanged();
    return number;
}

// ---- closing and activation -----------------------------------------------------

void ViewArea::CloseAllViews() {
    // By id: a view made before a close arrives may sit at a closed view's address.
    const std::vector<ViewId> ids = views_.IdsToClose();
    // With nothing open, closingViews_ stays false.
    if (ids.empty()) return;
    // While set, ActivateView ignores activations raised by the queued closes.
    closingViews_ = true;
    const auto closeView = [this](ViewId id) { CloseView(id); };
    // All but the last are queued; e.g. with ids 4, 7 and 9, views 4 and 7 close on later
    // event-loop turns and view 9 after the delay.
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        QMetaObject::invokeMethod(
            this, [closeView, id = ids[i]] { closeView(id); }, Qt::QueuedConnection);
    }
    // The last one a little later, so the others are gone first.
    QTimer::singleShot(kCloseAllLastDelayMs, this, [this, closeView, last = ids.back()] {
        closeView(last);
        // Cleared through the queue, so events already posted by the last close are still handled
        // while the flag is set.
        QMetaObject::invokeMethod(
            this, [this] { closingViews_ = false; }, Qt::QueuedConnection);
    });
}

void ViewArea::CloseAllViewsNow() {
    // force skips both guards, so every view closes without a question or a refusal.
    for (const ViewId id : views_.IdsToClose()) CloseView(id, true);
}

void ViewArea::CloseView(ViewId id, bool force) {
    ViewBookkeeping::View closed;
    const bool running = session_.Engine().running;
    const bool fileOpen = session_.File().open;
    // Guards apply only when not forced: an open file can turn the close into a question, and a
    // running engine can refuse the last live view.
    switch (views_.Close(id, running && !force, fileOpen && !force, &closed)) {
        case ViewBookkeeping::CloseOutcome::NotFound:
            return;
        case ViewBookkeeping::CloseOutcome::AskToCloseFile:
            if (prompt_.Ask(ShellTexts::kCloseFileView, "", PromptButtons::OkCancel,
                            PromptIcon::None) == PromptAnswer::Ok) {
                // The file is closed on a later event-loop turn, not inside this call.
                QMetaObject::invokeMethod(
                    this, [this] { hooks_.closeFile(); }, Qt::QueuedConnection);
            }
            return;
        case ViewBookkeeping::CloseOutcome::LastLiveView:
            prompt_.Show(ShellTexts::kLastViewRunning, "", PromptIcon::None);
            return;
        case ViewBookkeeping::CloseOutcome::Closed:
            break;
    }
    if (CViewBar* panel = closed.panel) {
        // TabPageOf climbs from the panel to the scroll-area page that forms the tab.
        QWidget* page = TabPageOf(panel);
        if (page != nullptr) tabs_->removeTab(tabs_->indexOf(page));
        panel->deleteLater();
        // When the page is the panel itself, it is deleted only once.
        if (page != nullptr && page != panel) page->deleteLater();
    }
    if (CTraceWnd* window = closed.traceWindow) {
        // A docked window sits inside its QMdiSubWindow, which is deleted with it; a window
        // without that wrapper is deleted on its own.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
            sub->deleteLater();
        } else {
            window->deleteLater();
        }
    }
    if (views_.Empty()) {
        // Remembered before hiding, since RememberViewSplit ignores a hidden tab pane.
        RememberViewSplit();
        tabs_->hide();
    }
    hooks_.commandsChanged();
}

void ViewArea::ActivateView(bool fromPanel, ViewId id) {
    // Ignored while CloseAllViews runs and while the engine says to ignore activations.
    if (closingViews_ || session_.Engine().ignoreViewActivation) return;
    if (!views_.Activate(id)) return;
    const ViewBookkeeping::View* view = views_.Find(id);
    if (view == nullptr) return;
    // An activation from a trace window brings its tab forward; one from a panel leaves the tabs
    // as they are.
    if (!fromPanel && view->panel != nullptr) {
        if (QWidget* page = TabPageOf(view->panel)) tabs_->setCurrentWidget(page);
    }
    for (const ViewBookkeeping::View& other : views_.Views()) {
        // Every view is told whether it is now the active one.
        other.subscriber->PostTrace(msg::Caption{other.id == id, false});
    }
    if (auto* bar = qobject_cast<CSnapBar*>(view->panel)) {
        // Records count from 1, and a value below that means no record is shown.
        if (bar->CurrentRecord() >= 1) hooks_.recordShown(bar->CurrentRecord());
    }
}

void ViewArea::OnViewEvent(const ViewEvent& event) {
    std::visit(Overloaded{
                   [this](const msg::CloseView& m) { CloseView(m.view); },
                   [this](const msg::ViewActivated& m) { ActivateView(m.fromPanel, m.view); },
                   // The record list and linked snapshot views take it with their windows.
                   [this](const msg::GoToRecord& m) { GoToRecord(m.n); },
               },
               event);
}

void ViewArea::GoToRecord(int64_t n) {
    // Only 0 to the record count pass; e.g. with 10 records, 11 and -1 are dropped, and 0 reaches
    // the panels without being reported as shown.
    if (const FileSnapshot file = session_.File(); !file.open || n < 0 || n > file.records) return;
    if (n >= 1) hooks_.recordShown(n);
    const std::vector<CSnapBar*> panels = SnapshotPanels();
    for (CSnapBar* bar : panels) {
        // A current, independent snapshot view takes the record alone; the linked views and
        // commonRecord stay as they were.
        if (bar->Id() == views_.Current() && bar->Independent()) {
            bar->GoToRecord(n);
            return;
        }
    }
    // Otherwise every linked snapshot view moves, and commonRecord becomes the record new snapshot
    // views start from.
    for (CSnapBar* bar : panels) {
        if (!bar->Independent()) bar->GoToRecord(n);
    }
    views_.commonRecord = static_cast<int>(n);
}

// ---- what the views show ----------------------------------------------------------

void ViewArea::ColorsChanged() {
    for (const ViewBookkeeping::View& view : views_.Views()) {
        CViewBar* bar = view.panel;
        if (bar == nullptr) continue;
        bar->ColorsChanged();
        bar->RedrawGrids();
        // An idle snapshot view waits for no record: it takes the new colours
        // and offset limits now.
        if (view.kind == ViewKind::Snapshot) view.subscriber->PostTrace(msg::Relayout{});
    }
}

void ViewArea::ShowNewLabels(bool running) {
    const EngineSnapshot engine = session_.Engine();
    // A view opened before the table existed holds none yet.
    for (const ViewBookkeeping::View& view : views_.Views()) {
        // Only oscilloscope panels take the live label table.
        if (auto* bar = qobject_cast<COscBar*>(view.panel)) {
            bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), engine.pinCount,
                               engine.extraCount);
            if (running) bar->Inbox().Post(msg::SelectionChanged{});
        }
    }
}

// ---- arrangement ----------------------------------------------------------------

void ViewArea::PlaceViews(bool cascade) {
    const QSize client = area_->viewport()->size();
    const auto placed = cascade ? views_.Cascade(client.width(), client.height())
                                : views_.Tile(client.width(), client.height());
    for (const auto& [id, rect] : placed) {
        const ViewBookkeeping::View* view = views_.Find(id);
        if (view == nullptr || view->traceWindow == nullptr) continue;
        QWidget* window = view->traceWindow;
        // The geometry goes to the MDI wrapper when there is one, and to the window itself
        // otherwise.
        QWidget* target = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (target == nullptr) target = window;
        target->setGeometry(rect.x, rect.y, rect.width, rect.height);
    }
}

void ViewArea::PlaceNewView(ViewId id) {
    const ViewBookkeeping::View* view = views_.Find(id);
    // A floating view, or one without a trace window, leaves the others where they are; otherwise
    // all docked windows are retiled.
    if (view == nullptr || view->floating || view->traceWindow == nullptr) return;
    PlaceViews(false);
}

bool ViewArea::eventFilter(QObject* watched, QEvent* event) {
    // Tiled windows stay tiled as the view area changes size.
    if (area_ != nullptr && watched == area_->viewport() && event->type() == QEvent::Resize) {
        // The area counts as tiled only if each window sits exactly where tiling the old size
        // would put it; an invalid old size, or one window moved by hand, leaves the layout alone.
        const QSize before = static_cast<QResizeEvent*>(event)->oldSize();
        bool tiled = before.isValid();
        for (const auto& [id, rect] : views_.Tile(before.width(), before.height())) {
            const ViewBookkeeping::View* view = views_.Find(id);
            QWidget* window = view != nullptr ? view->traceWindow : nullptr;
            QWidget* host =
                window != nullptr ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
            tiled = tiled && host != nullptr &&
                    host->geometry() == QRect(rect.x, rect.y, rect.width, rect.height);
        }
        if (tiled) PlaceViews(false);
    }
    return QObject::eventFilter(watched, event);
}

void ViewArea::DockAndCascadeAll() {
    for (const ViewId id : views_.FloatingViews()) {
        const ViewBookkeeping::View* view = views_.Find(id);
        // Each floating window is docked back and marked docked before all windows are cascaded.
        if (view != nullptr && view->traceWindow != nullptr) view->traceWindow->DockInViewArea();
        views_.SetFloating(id, false);
    }
    PlaceViews(true);
}

void ViewArea::ShowViewTabs() {
    if (!tabs_->isHidden()) return;
    tabs_->show();
    // The height to share is the splitter's height minus its handle.
    const int total = splitter_->height() - splitter_->handleWidth();
    if (total <= 0) return;
    // With a remembered split the traces get that share; otherwise the tabs get their size hint,
    // capped at a third, e.g. total 900 and hint 400 give tabs 300 and traces 600.
    const int traces = viewSplit_ > 0 ? total * viewSplit_ / kSplitScale
                                      : total - std::min(tabs_->sizeHint().height(), total / 3);
    splitter_->setSizes({traces, total - traces});
}

QWidget* ViewArea::TabPageOf(QWidget* panel) const {
    for (QWidget* w = panel; w != nullptr; w = w->parentWidget()) {
        if (tabs_->indexOf(w) >= 0) return w;
    }
    return nullptr;
}

void ViewArea::RememberViewSplit() {
    if (tabs_ == nullptr || tabs_->isHidden()) return;
    const QList<int> sizes = splitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // At least 1, because ShowViewTabs takes 0 to mean no split is remembered.
    if (total > 0) viewSplit_ = std::max(1, sizes.value(0) * kSplitScale / total);
}

int ViewArea::ViewSplit() {
    // Refreshed from the splitter first, since sizes also change without splitterMoved, for
    // example when the window is resized.
    RememberViewSplit();
    return viewSplit_;
}

void ViewArea::ApplyViewSplit(int thousandths) {
    // Clamped to 1 through kSplitScale, so 0 or a negative value still leaves the traces a share.
    viewSplit_ = std::clamp(thousandths, 1, kSplitScale);
    // While the tabs are hidden, the value is only stored; ShowViewTabs applies it when they
    // appear.
    if (tabs_ == nullptr || tabs_->isHidden()) return;
    const QList<int> sizes = splitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int traces = total * viewSplit_ / kSplitScale;
    splitter_->setSizes({traces, total - traces});
}

}  // namespace ondrix
