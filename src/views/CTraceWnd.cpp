/*
 * Shows one view's drawing in a widget with its own caption strip, which either docks in the MDI
 * view area or floats as a frameless top-level window. The view thread draws into the shared
 * TraceScreen. paintEvent copies that image under the same view lock, Repaint maps the view's
 * changed areas below the caption, and resizes are posted back to the view as ViewSize. Caption
 * clicks dock, float, close or drag the host. The docking state and each state's last rectangle
 * are kept here, and the hooks report floating changes, keys and activation to the rest of the
 * program.
 */
#include "views/CTraceWnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <mutex>

#include "views/TraceScreen.h"
#include "views/ViewImage.h"

namespace ondrix {

namespace {

// FromQRect sets right and bottom to left + width and top + height: QRect(10, 20, 30×40) gives
// {10, 20, 40, 60}.
QRect ToQRect(const ViewRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}
ViewRect FromQRect(const QRect& r) {
    return ViewRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

CTraceWnd::CTraceWnd(std::shared_ptr<TraceScreen> screen, QMdiArea* dockArea, Hooks hooks)
    : screen_(std::move(screen)), dockArea_(dockArea), hooks_(std::move(hooks)) {
    // paintEvent covers the whole plot with either the image or the background, so nothing needs
    // clearing first. Strong focus lets keys reach onKey.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 80);
    grip_ = new QSizeGrip(this);
}

CTraceWnd::~CTraceWnd() = default;

QWidget* CTraceWnd::Host() {
    // The host is what moves, raises and gets deleted: the MDI sub-window when docked, the widget
    // itself when floating.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

bool CTraceWnd::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // However it got into the view area, it is docked there with its own caption.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            // The frameless flag hides the sub-window's own title bar, since the widget draws its
            // own caption.
            if (!(sub->windowFlags() & Qt::FramelessWindowHint)) {
                sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
            }
            // Docking by any route is reported only once, when the state changes.
            if (!docked_) {
                docked_ = true;
                if (hooks_.onFloating) hooks_.onFloating(false);
            }
        }
    }
    return QWidget::event(event);
}

void CTraceWnd::SetCaption(const QString& text) {
    caption_ = text;
    setWindowTitle(text);
    // Only the caption strip is repainted.
    update(0, 0, width(), kCaptionHeight);
}

void CTraceWnd::SetActive(bool active) {
    active_ = active;
    update(0, 0, width(), kCaptionHeight);
}

void CTraceWnd::ApplyCaptionState(bool active, bool tellFrame) {
    SetActive(active);
    // An inactive state only repaints the caption. An active one brings the host forward, and
    // tells the frame only when the message asks for it.
    if (!active) return;
    QWidget* host = Host();
    host->raise();
    host->activateWindow();
    if (tellFrame) TellActivated();
}

void CTraceWnd::TellActivated() {
    if (hooks_.frame != nullptr) {
        hooks_.frame->Post(msg::ViewActivated{false, hooks_.id});
    }
}

void CTraceWnd::Repaint(QRect area) {
    // The view draws below the caption, so its areas move down: (0, 0, 100, 50) is repainted at
    // (0, kCaptionHeight, 100, 50).
    update(area.translated(0, kCaptionHeight));
}

QRect CTraceWnd::CloseButton() const {
    // A square at the caption's right end, inset by one pixel; the dock button sits one caption
    // height to its left.
    return QRect(width() - kCaptionHeight, 1, kCaptionHeight - 2, kCaptionHeight - 2);
}

QRect CTraceWnd::DockButton() const {
    return CloseButton().translated(-kCaptionHeight, 0);
}

void CTraceWnd::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect caption(0, 0, width(), kCaptionHeight);
    if (event->rect().intersects(caption)) {
        p.fillRect(caption, active_ ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid));
        p.setPen(active_ ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText));
        // The text stops short of the two buttons.
        p.drawText(caption.adjusted(4, 0, -2 * kCaptionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   caption_);
        for (const QRect& b : {DockButton(), CloseButton()}) {
            p.fillRect(b, pal.color(QPalette::Button));
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawRect(b.adjusted(0, 0, -1, -1));
        }
        // Docked: an arrow out of the area; floating: a frame to go back into.
        const QRect d = DockButton().adjusted(4, 4, -5, -5);
        if (docked_) {
            p.drawLine(d.bottomLeft(), d.topRight());
            p.drawLine(d.topRight(), d.topRight() + QPoint(-4, 0));
            p.drawLine(d.topRight(), d.topRight() + QPoint(0, 4));
        } else {
            p.drawRect(d);
        }
        const QRect c = CloseButton().adjusted(4, 4, -5, -5);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.bottomLeft(), c.topRight());
    }
    const QRect plot(0, kCaptionHeight, width(), height() - kCaptionHeight);
    // The image is read under the lock the view thread draws under, so drawing and copying never
    // overlap.
    std::lock_guard lock(screen_->viewLock);
    const QImage& image = screen_->Window();
    // Where the view thread has drawn nothing yet (no size, or not caught up
    // with a resize), the plot shows its background.
    const QColor background = ToColor(screen_->Background());
    if (screen_->Height() == 0) {
        p.fillRect(plot, background);
        return;
    }
    p.drawImage(QPoint(0, kCaptionHeight), image);
    // An image smaller than the plot, as right after the window grows, leaves right and bottom
    // strips that are filled with the background.
    if (image.width() < plot.width()) {
        p.fillRect(
            QRect(image.width(), kCaptionHeight, plot.width() - image.width(), plot.height()),
            background);
    }
    if (image.height() < plot.height()) {
        p.fillRect(
            QRect(0, kCaptionHeight + image.height(), plot.width(), plot.height() - image.height()),
            background);
    }
}

void CTraceWnd::resizeEvent(QResizeEvent*) {
    // The grip stays in the bottom-right corner. The view is told the plot size: the height less
    // the caption, never below 0.
    grip_->move(width() - grip_->sizeHint().width(), height() - grip_->sizeHint().height());
    if (hooks_.view != nullptr) {
        hooks_.view->Post(msg::ViewSize{width(), std::max(0, height() - kCaptionHeight)});
    }
}

void CTraceWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Any click, even on the plot, first tells the frame; only caption clicks go further.
    TellActivated();
    if (at.y() >= kCaptionHeight) return;
    // A right click anywhere on the caption toggles docking.
    if (event->button() == Qt::RightButton) {
        ToggleDock();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (DockButton().contains(at)) {
        ToggleDock();
        return;
    }
    if (CloseButton().contains(at)) {
        if (hooks_.frame != nullptr) {
            hooks_.frame->Post(msg::CloseView{hooks_.id});
        }
        return;
    }
    // A left press elsewhere on the caption starts a drag; the offset from the host's corner keeps
    // that point under the cursor while moving.
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - Host()->pos();
}

void CTraceWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    Host()->move(event->globalPosition().toPoint() - dragOffset_);
}

void CTraceWnd::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void CTraceWnd::keyPressEvent(QKeyEvent* event) {
    if (hooks_.onKey) hooks_.onKey(event->key());
}

void CTraceWnd::focusInEvent(QFocusEvent*) {
    // The frame's answer activates the window again; only a change is told.
    if (!active_) TellActivated();
}

QRect CTraceWnd::ClippedDockRect(const ViewRect& rect) const {
    // Without a view area, a 640×480 area is assumed.
    const QSize client = dockArea_ != nullptr ? dockArea_->viewport()->size() : QSize(640, 480);
    ViewRect r = rect;
    if (r.Empty()) {
        // Nothing recorded yet: the area itself, 40 pixels right and up.
        r = ViewRect{40, -40, client.width() + 40, client.height() - 40};
    }
    // The rectangle is clipped into the area: right within its width, left at least 0 and below
    // right, top at least 0, bottom below top. With an 800×600 area, an empty rectangle becomes
    // {40, -40, 840, 560} and then {40, 0, 800, 560}.
    r.right = std::min(r.right, client.width());
    r.left = std::max(0, std::min(r.left, r.right - 1));
    r.top = std::max(0, r.top);
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return ToQRect(r);
}

ViewRect CTraceWnd::DockedRect() const {
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    // The live geometry while docked in a sub-window, else the rectangle stored when docking was
    // left.
    return docked_ && sub != nullptr ? FromQRect(sub->geometry()) : dockedRect_;
}

ViewRect CTraceWnd::FloatingRect() const {
    // The frame geometry while floating as a window, else the rectangle stored when floating was
    // left.
    return !docked_ && isWindow() ? FromQRect(frameGeometry()) : floatingRect_;
}

void CTraceWnd::Dock(const ViewRect& rect) {
    // The state becomes docked even with no view area, in which case nothing is placed or shown.
    docked_ = true;
    if (dockArea_ == nullptr) return;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == nullptr) {
        // A sub-window is made only if the widget is not already in one.
        sub = dockArea_->addSubWindow(this, Qt::FramelessWindowHint);
    }
    sub->setGeometry(ClippedDockRect(rect));
    sub->show();
    show();
    if (hooks_.onFloating) hooks_.onFloating(false);
}

void CTraceWnd::Float(const ViewRect& rect) {
    docked_ = false;
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The widget becomes a frameless top-level window; the old sub-window is deleted later, after
    // this widget has left it.
    setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    if (sub != nullptr) sub->deleteLater();
    QRect r = ToQRect(rect);
    // With no remembered rectangle, it is 640×480 centred on the primary screen's free area: for
    // (0, 0, 1920, 1080) the centre is (959, 539), so the corner is (639, 299).
    if (rect.Empty()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect avail = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        r = QRect(avail.center() - QPoint(320, 240), QSize(640, 480));
    }
    setGeometry(r);
    show();
    if (hooks_.onFloating) hooks_.onFloating(true);
}

void CTraceWnd::ToggleDock() {
    // Each state remembers its rectangle when it is left.
    if (docked_) {
        dockedRect_ = DockedRect();
        Float(floatingRect_);
    } else {
        floatingRect_ = FloatingRect();
        Dock(dockedRect_);
    }
    // Repaints the dock button, whose icon follows the state.
    update();
}

void CTraceWnd::Place(bool docked, const ViewRect& dockedRect, const ViewRect& floatingRect) {
    // Both rectangles are stored first, so a later toggle returns to the one not used now.
    dockedRect_ = dockedRect;
    floatingRect_ = floatingRect;
    if (docked) {
        Dock(dockedRect_);
    } else {
        Float(floatingRect_);
    }
    update();
}

void CTraceWnd::DockInViewArea() {
    // A docked window stays where it is; a floating one remembers its rectangle, then docks at the
    // stored docked one.
    if (docked_) return;
    floatingRect_ = FloatingRect();
    Dock(dockedRect_);
}

}  // namespace ondrix
