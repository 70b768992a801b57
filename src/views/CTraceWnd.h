#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/TraceMessage.h"
#include "views/ViewMessage.h"
#include "views/ViewRect.h"

class QMdiArea;
class QMdiSubWindow;
class QSizeGrip;

namespace ondrix {

struct TraceScreen;

// The visible trace window, on the user-interface thread: its own caption
// with the dock and close buttons, and a plot area that only copies the image
// the view thread draws. Docked it sits in the view area; floating it is a
// window of its own.
class CTraceWnd : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kCaptionHeight = 18;

    struct Hooks {
        ViewEventMailbox* frame = nullptr;   // close and activation
        ViewId id = 0;                       // the view, in those messages
        TraceMailbox* view = nullptr;        // the view thread: sizes, caption state
        std::function<void(int key)> onKey;  // the panel's key handling
        std::function<void(bool floating)> onFloating;
    };

    CTraceWnd(std::shared_ptr<TraceScreen> screen, QMdiArea* dockArea, Hooks hooks);
    ~CTraceWnd() override;

    void SetCaption(const QString& text);
    QString Caption() const { return caption_; }
    void SetActive(bool active);
    bool Active() const { return active_; }

    bool Docked() const { return docked_; }
    void ToggleDock();
    // A loaded placement: docked or floating, and both remembered rectangles.
    void Place(bool docked, const ViewRect& dockedRect, const ViewRect& floatingRect);
    // The rectangles as they are now, the current state's taken from the window.
    ViewRect DockedRect() const;
    ViewRect FloatingRect() const;
    // Back into the view area (before the view goes away, or for Dock and
    // Cascade All), remembering where it floated, as its dock button does.
    void DockInViewArea();
    // The window that moves and sizes: the view-area frame or this window.
    QWidget* Host();

    QRect DockButton() const;
    QRect CloseButton() const;

  public slots:
    void Repaint(QRect area);
    void ApplyCaptionState(bool active, bool tellFrame);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void Dock(const ViewRect& rect);
    void Float(const ViewRect& rect);
    QRect ClippedDockRect(const ViewRect& rect) const;
    void TellActivated();

    std::shared_ptr<TraceScreen> screen_;
    QMdiArea* dockArea_;
    Hooks hooks_;
    QSizeGrip* grip_ = nullptr;
    QString caption_;
    bool active_ = false;
    bool docked_ = true;
    ViewRect dockedRect_;
    ViewRect floatingRect_;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace ondrix
