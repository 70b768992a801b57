#pragma once

#include <QPointer>
#include <memory>

#include "views/CViewBar.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ondrix {

class COscView;
class CTraceWnd;
class ViewThread;
struct TraceScreen;

// The control panel of an oscilloscope view. It starts the view's thread,
// which makes the message handler that draws, and the visible trace window
// that shows the drawing.
class COscBar : public CViewBar {
    Q_OBJECT

  public:
    explicit COscBar(ViewContext context, QWidget* parent = nullptr);
    // Stops the refresh, saves when asked to, docks a floating trace window,
    // then ends the view thread.
    ~COscBar() override;

    bool ApplyEdit(int controlId, const QString& text) override;
    void Exchange(bool toControls, int controlId = -1) override;
    bool Load(bool full, std::string_view section = {}) override;

    TraceMailbox* TraceInbox() override;
    CTraceWnd* TraceWindow() override { return traceWindow_; }
    // The view thread's handler: for tests that drive it directly.
    COscView* View() const { return view_; }
    // The drawing shared by the view thread and the trace window.
    const std::shared_ptr<TraceScreen>& Screen() const { return screen_; }

  private:
    void OnLengthSpin(int step);
    void PostTimers();

    std::shared_ptr<TraceScreen> screen_;
    std::unique_ptr<ViewThread> thread_;
    COscView* view_ = nullptr;
    QPointer<CTraceWnd> traceWindow_;
    QLineEdit* length_ = nullptr;
    QCheckBox* scrolling_ = nullptr;
    QPushButton* zero_ = nullptr;
};

}  // namespace ondrix
