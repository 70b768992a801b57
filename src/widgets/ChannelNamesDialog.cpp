/*
 * A modal dialog that edits a copy of a channel grid. The constructor copies the source's
 * selection bytes, mask, labels, colours and layout into a grid of its own. accept() writes the
 * copy's selection back to the source, while Cancel leaves the source as it was. Load fetches
 * labels through the source's loader and repaints the copy. When source_ tests false, accept() and
 * LoadNames() leave the source alone.
 */
#include "widgets/ChannelNamesDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "widgets/ChannelGrid.h"
#include "widgets/ElectrodeNamesLoader.h"

namespace ondrix {

ChannelNamesDialog::ChannelNamesDialog(ChannelGrid& source, QWidget* owner)
    : QDialog(owner), source_(&source) {
    setObjectName("ChannelNamesDialog");
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);

    // Parented to the dialog, so it is destroyed with it.
    copy_ = new ChannelGrid(this);
    copy_->UseColors(source.Colors());
    copy_->setObjectName("copy");
    load_ = new QPushButton(kLoadButton, this);
    load_->setObjectName("load");
    cancel_ = new QPushButton(kCancelButton, this);
    cancel_->setObjectName("cancel");
    ok_ = new QPushButton(kOkButton, this);
    ok_->setObjectName("ok");
    // Enter presses OK.
    ok_->setDefault(true);

    // The grid takes every change of size; the buttons keep to the bottom,
    // OK and Cancel also to the right edge.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    // Stretch 1: the grid takes all extra height.
    layout->addWidget(copy_, 1);
    layout->addLayout(buttons);

    // The copy: its own selection bytes, the source's mask as mask and
    // values, the same labels, always multiple selection.
    const uint8_t* mask = source.EnableMask();
    // The copy edits its own bytes, so Cancel discards every change.
    std::copy_n(source.Selection(), ChannelGrid::kSlots, copy_->Selection());
    copy_->SetEnableMask(mask);
    // The mask byte, not the selection, then picks each cell's colour.
    copy_->SetValues(mask);
    copy_->SetLabels(source.Labels());
    copy_->SetCopy(true);
    const ChannelGridLayout& from = source.Layout();
    copy_->SetLayout(from.RowsPerModule(), from.Count(), from.ExgShown() ? 1 : 0);

    // Only the hardware panel's grid has no mask; it alone loads names.
    load_->setVisible(mask == nullptr && source.NamesLoader() != nullptr);

    connect(load_, &QPushButton::clicked, this, [this] { LoadNames(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    QSize initial(kInitialWidth, kInitialHeight);
    if (const QScreen* screen =
            owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen()) {
        // A 1000x800 available area limits the dialog to 900x720.
        initial = initial.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    resize(initial);
    // The dialog cannot shrink below its opening size.
    setMinimumSize(size());
    // Called after resize() so the layout uses the final size; false gives multiple selection.
    copy_->Initialise(false);
    if (owner != nullptr) {
        const QRect area = owner->window()->frameGeometry();
        // Centres the dialog on the owner's top-level frame.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void ChannelNamesDialog::accept() {
    // All kSlots bytes go into whatever buffer the source currently uses, its own or its owner's.
    if (source_) std::copy_n(copy_->Selection(), ChannelGrid::kSlots, source_->Selection());
    QDialog::accept();
}

void ChannelNamesDialog::LoadNames() {
    if (!source_) return;
    ElectrodeNamesLoader* loader = source_->NamesLoader();
    // If there is no loader or the load fails, the copy keeps its labels.
    if (loader == nullptr || !loader->Load(this, source_->Layout().Count())) return;
    // Takes the source's label table afresh, then repaints the copy with it.
    copy_->SetLabels(source_->Labels());
    copy_->Redraw();
}

}  // namespace ondrix
