#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "widgets/ChannelGridLayout.h"

namespace ondrix {

class ElectrodeNamesLoader;
class LabelTable;
class ProgramSettings;

// The channel selection control: a grid of module rows and the extra-input
// row, coloured by channel state, toggled by click and drag. Every change the
// user makes is announced with Notify(slot), slot -1 when several changed.
// A right click opens the channel names dialog on a copy of the grid.
class ChannelGrid : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kSlots = 640;

    explicit ChannelGrid(QWidget* parent = nullptr);

    // The settings whose colours the grid paints with, read at each paint;
    // borrowed. Null: the program's default colours.
    void UseColors(const ProgramSettings* settings) { colors_ = settings; }
    const ProgramSettings* Colors() const { return colors_; }

    void Initialise(bool singleSelection);
    void SetLayout(int rowsPerModule, int count, int exg);
    void Redraw();

    // Selection bytes: the grid's own, or the owner's (the hardware panel
    // shows the channel state map itself). 0 not selected.
    uint8_t* Selection() { return selection_; }
    const uint8_t* Selection() const { return selection_; }
    void UseSelection(uint8_t* bytes) {
        selection_ = bytes != nullptr ? bytes : ownSelection_.data();
    }
    // Borrowed; each may be null.
    void SetEnableMask(const uint8_t* mask) { mask_ = mask; }
    const uint8_t* EnableMask() const { return mask_; }
    void SetValues(const uint8_t* values) { values_ = values; }
    void SetLabels(const LabelTable* labels) { labels_ = labels; }
    const LabelTable* Labels() const { return labels_; }
    // The copy inside the names dialog: a right click on it opens nothing.
    void SetCopy(bool copy) { copy_ = copy; }
    bool IsCopy() const { return copy_; }
    // Where the names dialog's "Load Channel Names" loads labels; borrowed,
    // null: the dialog offers no loading.
    void SetNamesLoader(ElectrodeNamesLoader* loader) { namesLoader_ = loader; }
    ElectrodeNamesLoader* NamesLoader() const { return namesLoader_; }

    // The names dialog, modal; afterwards the grid repaints and notifies -1
    // whatever closed it.
    void OpenNamesDialog();

    const ChannelGridLayout& Layout() const { return layout_; }
    bool SingleSelection() const { return single_; }
    // The text of the tooltip as last shown; empty while hidden.
    const QString& TooltipText() const { return tooltipText_; }
    // The back buffer as last painted.
    const QImage& BackBuffer() const { return buffer_; }
    // Paints the back buffer now (what a paint event shows).
    void PaintBuffer();

  signals:
    void Notify(int slot);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool Enabled(int slot) const { return mask_ == nullptr || mask_[slot] != 0; }
    void Touch(int slot);
    void ClickLetter(int module);
    QColor StateColor(int slot) const;
    void ShowTooltip(const QString& text, const QPoint& globalPos);
    void HideTooltip();

    ChannelGridLayout layout_;
    std::array<uint8_t, kSlots> ownSelection_{};
    uint8_t* selection_ = ownSelection_.data();
    const uint8_t* mask_ = nullptr;
    const uint8_t* values_ = nullptr;
    const LabelTable* labels_ = nullptr;
    const ProgramSettings* colors_ = nullptr;
    bool single_ = false;
    bool copy_ = false;
    ElectrodeNamesLoader* namesLoader_ = nullptr;
    ChannelGridLayout::Hit last_;
    QImage buffer_;
    QString tooltipText_;
};

}  // namespace ondrix
