/*
 * Lets the operator pick a bipolar pair: one electrode in the left grid (subtrahend), one in the
 * right (minuend), and a name. Each grid click sets one end of the pair and rewrites the pair text
 * and the name edit; OK refuses an incomplete pair, cuts the typed name to kNameLimit characters
 * and accepts; Cancel rejects; REMOVE, shown only for an existing pair, ends the dialog with
 * kRemove. The result is read afterwards through Pair().
 */
#include "views/BipolarDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "settings/ChannelLabel.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {

namespace {

// The first `count` characters, a surrogate pair counting as one.
QString FirstCharacters(const QString& text, int count) {
    // Counts characters, not QChars. Example, count 2 over a letter followed by a surrogate pair:
    // end goes to 1, then to 3, so three QChars are kept. A surrogate without its partner counts
    // as one.
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

}  // namespace

BipolarDialog::BipolarDialog(const Inputs& inputs, QWidget* parent)
    : QDialog(parent), inputs_(inputs), pair_(inputs.pair) {
    setWindowTitle(kTitle);
    setSizeGripEnabled(true);
    auto* layout = new QGridLayout(this);
    left_ = new ChannelGrid(this);
    right_ = new ChannelGrid(this);
    left_->UseColors(inputs.settings);
    right_->UseColors(inputs.settings);
    left_->setObjectName("subtrahend");
    right_->setObjectName("minuend");
    left_->setMinimumSize(260, 160);
    right_->setMinimumSize(260, 160);
    layout->addWidget(new QLabel("Subtrahend", this), 0, 0);
    layout->addWidget(new QLabel("Minuend", this), 0, 1);
    // The grids share width changes equally and take all of a height change.
    layout->addWidget(left_, 1, 0);
    layout->addWidget(right_, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);

    auto* side = new QVBoxLayout;
    ok_ = new QPushButton("OK", this);
    cancel_ = new QPushButton("Cancel", this);
    text_ = new QLabel(this);
    text_->setObjectName("pairText");
    text_->setTextFormat(Qt::PlainText);
    name_ = new QLineEdit(this);
    name_->setObjectName("pairName");
    remove_ = new QPushButton("REMOVE", this);
    side->addWidget(ok_);
    side->addWidget(cancel_);
    side->addWidget(text_);
    side->addWidget(name_);
    side->addWidget(remove_);
    side->addStretch(1);
    layout->addLayout(side, 1, 2);

    for (ChannelGrid* grid : {left_, right_}) {
        // Without states the grids keep their own mask, values and labels.
        if (inputs_.states != nullptr) {
            grid->SetEnableMask(inputs_.states);
            grid->SetValues(inputs_.states);
            grid->SetLabels(inputs_.labels);
        }
        grid->Initialise(true);
        grid->SetLayout(-1, inputs_.count, inputs_.exg ? 1 : 0);
        connect(grid, &ChannelGrid::Notify, this, [this, grid](int slot) { OnGrid(grid, slot); });
    }
    // An existing pair is preselected only when both slots lie inside the grids; otherwise the
    // dialog opens with nothing chosen and an empty name.
    if (pair_.first >= 0 && pair_.second >= 0 && pair_.first < ChannelGrid::kSlots &&
        pair_.second < ChannelGrid::kSlots) {
        left_->Selection()[pair_.first] = 255;
        right_->Selection()[pair_.second] = 255;
        name_->setText(QString::fromStdString(pair_.Name()));
    }
    // Only a pair that already exists can be removed.
    remove_->setVisible(inputs_.exists);
    connect(ok_, &QPushButton::clicked, this, &BipolarDialog::Ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove_, &QPushButton::clicked, this, [this] { done(kRemove); });
    // The laid-out size becomes the minimum: the dialog can grow, never shrink below it.
    adjustSize();
    setMinimumSize(size());
}

void BipolarDialog::OnGrid(ChannelGrid* from, int slot) {
    // Ignores slots outside the grid and notifications from any other grid.
    if (slot < 0 || slot >= ChannelGrid::kSlots || (from != left_ && from != right_)) return;
    // The grid also reports a click on a switched-off cell, which it did not select.
    if (from->Selection()[slot] == 0) return;
    (from == left_ ? pair_.first : pair_.second) = slot;
    std::string text;
    // The text appears only once both ends are set; after the first click on one grid it is empty
    // and the name is cleared.
    if (pair_.first >= 0 && pair_.second >= 0) {
        text = ChannelLabelOfSlot(pair_.first, inputs_.labels) + " - " +
               ChannelLabelOfSlot(pair_.second, inputs_.labels);
    }
    text_->setText(QString::fromStdString(text));
    // Each click replaces whatever name was typed with the generated "first - second" text.
    name_->setText(QString::fromStdString(text));
    pair_.SetName(text);
}

void BipolarDialog::Ok() {
    // Incomplete pair: the message goes to tell when given, else a warning box; the dialog stays
    // open.
    if (pair_.first < 0 || pair_.second < 0) {
        if (inputs_.tell) {
            inputs_.tell(kBothNeeded);
        } else {
            QMessageBox::warning(this, QString(), kBothNeeded);
        }
        return;
    }
    // The typed name is trimmed to kNameLimit characters only here, at OK; names set by OnGrid are
    // stored uncut.
    pair_.SetName(FirstCharacters(name_->text(), kNameLimit).toStdString());
    accept();
}

}  // namespace ondrix
