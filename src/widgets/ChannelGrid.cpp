/*
 * Paints and drives the channel grid. Geometry comes from ChannelGridLayout, and each paint
 * redraws the whole back buffer from the selection bytes, the optional mask, the values and the
 * labels. Mouse moves hit-test the layout, show a tooltip and remember the hit in last_. Presses
 * act on that remembered hit and toggle a cell or a whole module. Every change is announced
 * through Notify, and a right-button release opens the names dialog on a copy of the grid.
 */
#include "widgets/ChannelGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

#include "settings/ChannelLabel.h"
#include "settings/ProgramSettings.h"
#include "widgets/ChannelNamesDialog.h"

namespace ondrix {

namespace {

// Row letter of each module block, picked by (row / rowsPerModule) % 24.
constexpr char kLetters[] = "ABCDEFGHabcdefghijklmnop";
// Tooltip letter for a module's letter column, indexed by module number.
constexpr char kTipLetters[] = "ABCDEFGHX";
const QColor kTextColor(0x00, 0x00, 0x9B);

// Low byte red, next green, third blue: 0x0000FF gives pure red, and 0xFF0000 pure blue.
QColor FromBgr(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// A grid handed no settings paints with the program's defaults.
const ProgramSettings& DefaultColors() {
    // Built once, on first use, and shared by every grid that has no settings.
    static const ProgramSettings defaults;
    return defaults;
}

}  // namespace

ChannelGrid::ChannelGrid(QWidget* parent) : QWidget(parent) {
    // Move events then arrive without a pressed button, which tooltips and last_ need.
    setMouseTracking(true);
    // Everything is drawn from the back buffer; nothing to erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChannelGrid::Initialise(bool singleSelection) {
    single_ = singleSelection;
    layout_.Resize(width(), height());
    // The image is never empty, even before the widget has a size, so the painter always has a
    // device.
    buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    update();
}

void ChannelGrid::SetLayout(int rowsPerModule, int count, int exg) {
    layout_.SetLayout(rowsPerModule, count, exg);
    update();
}

void ChannelGrid::Redraw() {
    repaint();
}

void ChannelGrid::resizeEvent(QResizeEvent*) {
    layout_.Resize(width(), height());
    buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
}

QColor ChannelGrid::StateColor(int slot) const {
    const ProgramSettings& settings = colors_ != nullptr ? *colors_ : DefaultColors();
    // An unselected slot gets the "off" colour, whatever its value byte.
    if (selection_[slot] == 0) return FromBgr(settings.OffsColorOff);
    // When values_ is set, its byte picks the colour; otherwise the selection byte does. For
    // example, 255 is read as int8_t -1.
    const uint8_t state = values_ != nullptr ? values_[slot] : selection_[slot];
    return FromBgr(settings.OffsetColor(static_cast<int8_t>(state)));
}

void ChannelGrid::PaintBuffer() {
    layout_.Resize(width(), height());
    // The buffer is made again only when the widget size has changed.
    if (buffer_.size() != size().expandedTo(QSize(1, 1))) {
        buffer_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    }
    const ChannelGridLayout& g = layout_;
    const int cw = g.CellWidth();
    const int ch = g.CellHeight();
    const int rows = g.Rows();
    const int rpm = g.RowsPerModule();
    const int columns = g.Columns();

    QPainter p(&buffer_);
    const ProgramSettings& settings = colors_ != nullptr ? *colors_ : DefaultColors();
    p.fillRect(buffer_.rect(), FromBgr(settings.OffsColorAnavail));
    p.setPen(Qt::black);
    // columns + 2 lines: from the letter column's left edge to the grid's right edge.
    for (int i = 0; i <= columns + 1; ++i) {
        const bool exgBoundary = g.ExgShown() && i <= 17 && (rpm != 2 || i == 0 || i % 2 == 1);
        const int bottom = exgBoundary ? g.GridHeight() + 1 : rows * ch;
        p.drawLine(i * cw, 0, i * cw, bottom);
    }
    for (int r = 0; r < rows; ++r) {
        // Only a module's first row gets a full-width top line and the letter. Its other rows
        // start at cw, so the letter cell spans the whole block.
        const bool first = r % rpm == 0;
        p.setPen(Qt::black);
        p.drawLine(first ? 0 : cw, r * ch, g.GridWidth() + 1, r * ch);
        // Letters are drawn only in cells over 6 pixels; labels need over 16.
        if (first && cw > 6 && ch > 6) {
            p.setPen(kTextColor);
            p.drawText(QRect(1, r * ch + ch / 2 - 5, cw, ch), Qt::AlignLeft | Qt::AlignTop,
                       QString(QChar(kLetters[(r / rpm) % 24])));
        }
        for (int c = 1; c <= columns; ++c) {
            // With 2 rows per module and 16 columns, row 3, column 5 is 3*16+4 = 52, that is
            // module 1, electrode 20, as SlotOf gives.
            const int s = r * columns + c - 1;
            // Slots past the count or masked out keep the "unavailable" background.
            if (s >= g.Count() || !Enabled(s)) continue;
            p.fillRect(
                QRect(QPoint(c * cw + 1, r * ch + 1), QPoint((c + 1) * cw - 1, (r + 1) * ch - 1)),
                StateColor(s));
            if (cw > 16 && ch > 16) {
                p.setPen(kTextColor);
                p.drawText(QRect(c * cw + 2, r * ch, cw - 2, ch), Qt::AlignLeft | Qt::AlignTop,
                           QString::fromStdString(ChannelLabelOfSlot(s, labels_)));
            }
        }
    }
    p.setPen(Qt::black);
    p.drawLine(0, rows * ch, g.GridWidth(), rows * ch);
    if (g.ExgShown()) {
        const int span = g.ExgSpan();
        // The letter column plus eight inputs of span columns each: with span 2 the row ends after
        // 17 cells.
        const int right = cw * (8 * span + 1);
        p.drawLine(0, rows * ch + 2, right, rows * ch + 2);
        p.drawLine(0, (rows + 1) * ch + 2, right, (rows + 1) * ch + 2);
        if (cw > 6) {
            p.setPen(kTextColor);
            p.drawText(QRect(1, rows * ch + ch / 2 - 6, cw, ch), Qt::AlignLeft | Qt::AlignTop, "x");
        }
        for (int k = 0; k < ChannelGridLayout::kExgInputs; ++k) {
            // Extra inputs use slots 256..263, after the eight modules of 32.
            const int s = 256 + k;
            if (!Enabled(s)) continue;
            const int t = 1 + k * span;
            p.fillRect(QRect(QPoint(t * cw + 1, rows * ch + 3),
                             QPoint((t + span) * cw - 1, rows * ch + ch + 1)),
                       StateColor(s));
        }
    }
}

void ChannelGrid::paintEvent(QPaintEvent*) {
    PaintBuffer();
    QPainter(this).drawImage(0, 0, buffer_);
}

void ChannelGrid::Touch(int slot) {
    if (single_) {
        // Single selection clears all kSlots bytes, so only the touched slot is 255.
        std::fill(selection_, selection_ + kSlots, uint8_t{0});
        selection_[slot] = 255;
    } else {
        // Multiple selection toggles the slot between 0 and 255.
        selection_[slot] = selection_[slot] == 0 ? 255 : 0;
    }
}

void ChannelGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const ChannelGridLayout::Hit hit = layout_.HitTest(pos.x(), pos.y());
    // Outside the grid last_ is cleared, so entering any cell again counts as a new cell.
    if (hit.module < 0) {
        HideTooltip();
        last_ = {};
        return;
    }
    QString text;
    int slot = -1;
    if (hit.Cell() && hit.module < ChannelGridLayout::kExgModule) {
        slot = ChannelGridLayout::SlotOf(hit);
        // A cell of a module beyond the count only shows "No module". Clearing last_ keeps a drag
        // from toggling it.
        if (slot >= layout_.Count()) {
            ShowTooltip("No module", event->globalPosition().toPoint());
            last_ = {};
            return;
        }
        text = QString::fromStdString(ChannelLabel(hit.electrode, hit.module, labels_));
    } else if (hit.Cell()) {
        slot = ChannelGridLayout::SlotOf(hit);
        text = QString::fromStdString(
            ChannelLabel(hit.electrode, ChannelGridLayout::kExgModule, labels_));
    } else if (hit.module < ChannelGridLayout::kExgModule) {
        // For example, module 1's letter column shows "B 1-32".
        text = QString("%1 1-32").arg(QChar(kTipLetters[hit.module]));
    } else {
        text = "Ext 1-8";
    }

    // A held button, or Shift or Ctrl while moving, sweeps cells as the pointer crosses them.
    const bool dragging = event->buttons() != Qt::NoButton ||
                          (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
    // The comparison with last_ toggles a cell once per entry, not on every move inside it.
    if (dragging && slot >= 0 && !(hit == last_) && Enabled(slot)) {
        Touch(slot);
        repaint();
        emit Notify(slot);
    }
    ShowTooltip(text, event->globalPosition().toPoint());
    last_ = hit;
}

void ChannelGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press acts on last_, the hit of the preceding move, not on the press position. Off the
    // grid it only notifies -1.
    if (last_.module < 0) {
        emit Notify(-1);
        return;
    }
    if (last_.Cell()) {
        const int slot = ChannelGridLayout::SlotOf(last_);
        // A masked cell is not toggled, but the grid still repaints and notifies its slot.
        if (Enabled(slot)) Touch(slot);
        repaint();
        emit Notify(slot);
        return;
    }
    // A letter press toggles the module only under multiple selection; under single selection it
    // does nothing.
    if (!single_) ClickLetter(last_.module);
}

void ChannelGrid::ClickLetter(int module) {
    const bool exg = module == ChannelGridLayout::kExgModule;
    const int first = exg ? 256 : module * 32;
    const int n = exg ? ChannelGridLayout::kExgInputs : 32;
    int firstEnabled = -1;
    for (int i = 0; i < n; ++i) {
        if (Enabled(first + i)) {
            firstEnabled = first + i;
            break;
        }
    }
    // A module with no enabled slot changes nothing and sends no notification.
    if (firstEnabled < 0) return;
    // The first enabled slot decides for the module: if it is off, every enabled slot turns on;
    // otherwise every enabled slot turns off.
    const uint8_t value = selection_[firstEnabled] == 0 ? 255 : 0;
    for (int i = 0; i < n; ++i) {
        if (Enabled(first + i)) selection_[first + i] = value;
    }
    repaint();
    emit Notify(-1);
}

void ChannelGrid::mouseReleaseEvent(QMouseEvent* event) {
    // The copy inside the dialog never opens a dialog of its own.
    if (event->button() == Qt::RightButton && !copy_) OpenNamesDialog();
}

void ChannelGrid::OpenNamesDialog() {
    HideTooltip();
    // The owner may go while the dialog waits (a view closed by a message).
    QPointer<ChannelGrid> self(this);
    // The dialog is parented to the top-level window; the QPointer becomes null if the dialog is
    // destroyed with its parent during exec().
    QPointer<ChannelNamesDialog> dialog(new ChannelNamesDialog(*this, window()));
    dialog->exec();
    // If the dialog is already gone, data() is null and the delete does nothing.
    delete dialog.data();
    // Once the grid itself is gone, no member may be touched.
    if (!self) return;
    Redraw();
    emit Notify(-1);
}

void ChannelGrid::leaveEvent(QEvent*) {
    HideTooltip();
}

void ChannelGrid::ShowTooltip(const QString& text, const QPoint& globalPos) {
    // Kept so that TooltipText() reports what is showing.
    tooltipText_ = text;
    // Labels come from files and the configuration: never taken for markup.
    QToolTip::showText(globalPos + QPoint(15, 15), Qt::convertFromPlainText(text), this);
}

void ChannelGrid::HideTooltip() {
    tooltipText_.clear();
    QToolTip::hideText();
}

}  // namespace ondrix
