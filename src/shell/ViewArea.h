#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/QtMailbox.h"
#include "shell/ViewBookkeeping.h"
#include "views/OrphanedViewThreads.h"
#include "views/ViewContext.h"

class QMdiArea;
class QSplitter;
class QTabWidget;
class QWidget;

namespace ondrix {

class AcquisitionSession;
class CSnapBar;
class CTraceWnd;
class CViewBar;
class LabelTable;
class ProgramSettings;
class UserPrompt;

// The right-hand column of the main window: the trace windows in the view
// area above, the views' control panels as tabs below. Opens, closes,
// activates and arranges the views and keeps their bookkeeping. Window
// thread only.
class ViewArea : public QObject {
    Q_OBJECT

  public:
    // What the area asks of the window around it.
    struct Hooks {
        // A view came or went: the commands' states may change.
        std::function<void()> commandsChanged;
        // The operator agreed to close the file along with its first
        // snapshot view.
        std::function<void()> closeFile;
        // The data rate the hardware panel sets, for a view opened while running.
        std::function<int()> dataRate;
        // Record n (1-based) became the one shown: its row in the list.
        std::function<void(int64_t n)> recordShown;
    };

    // `labels`: the channel labels, which the configuration replaces at times.
    ViewArea(ProgramSettings& settings, AcquisitionSession& session, UserPrompt& prompt,
             const std::unique_ptr<LabelTable>& labels, Hooks hooks);
    ~ViewArea() override;

    // Builds the widgets under `parent`; returns the column to lay out.
    QSplitter* Build(QWidget* parent);
    // The window goes: messages are dropped from now on.
    void DetachMailbox();
    // Once the engine no longer cycles: every view goes at once, and the
    // threads of closed views are joined.
    void CloseForGood();

    void OpenView(ViewKind kind);
    // A view joins the area: its panel becomes a tab, its trace window goes
    // into the view area. Returns its number.
    int AddView(ViewId id, ViewKind kind, std::shared_ptr<ViewSubscriber> subscriber,
                CViewBar* panel, CTraceWnd* traceWindow);
    // Asks every view to close, one after the other.
    void CloseAllViews();
    // Closes every view at once, the first snapshot view included.
    void CloseAllViewsNow();
    // Tile or Cascade the views docked in the view area.
    void PlaceViews(bool cascade);
    void DockAndCascadeAll();
    // Record n (1-based) in the list and the snapshot views.
    void GoToRecord(int64_t n);
    // The snapshot views' control panels, in list order.
    std::vector<CSnapBar*> SnapshotPanels() const;
    // Every view draws with the colours from its next block.
    void ColorsChanged();
    // The live views' grids and traces take new labels.
    void ShowNewLabels(bool running);

    ViewBookkeeping& Bookkeeping() { return views_; }
    const ViewBookkeeping& Bookkeeping() const { return views_; }

    // Thousandths of the column the trace windows take; 0: not known yet.
    int ViewSplit();
    void ApplyViewSplit(int thousandths);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OpenSnapshotView();
    ViewContext MakeViewContext(ViewKind kind, ViewId id);
    void OnViewEvent(const ViewEvent& event);
    // `force`: closes also the first snapshot view of an open file.
    void CloseView(ViewId id, bool force = false);
    void ActivateView(bool fromPanel, ViewId id);
    // A view just opened joins the others tiled; alone it fills the area.
    void PlaceNewView(ViewId id);
    // The control panels' tabs come up below the trace windows at the
    // remembered split, else with at most a third of the height.
    void ShowViewTabs();
    void RememberViewSplit();
    // The tab page holding a control panel; null when it has none.
    QWidget* TabPageOf(QWidget* panel) const;

    ProgramSettings& settings_;
    AcquisitionSession& session_;
    UserPrompt& prompt_;
    const std::unique_ptr<LabelTable>& labels_;
    Hooks hooks_;
    QtMailbox<ViewEvent> mailbox_{this, [this](const ViewEvent& e) { OnViewEvent(e); }};
    // Threads of closed views that were still busy; they use the engine's locks.
    OrphanedViewThreads orphans_;
    ViewBookkeeping views_;
    QSplitter* splitter_ = nullptr;
    QMdiArea* area_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    int viewSplit_ = 0;
    bool closingViews_ = false;
};

}  // namespace ondrix
