/*
 * Builds the page that maps offsets to colours. Eight colour swatches and four threshold edits
 * work on copies of the settings taken in the constructor. Only Store writes those copies back to
 * the settings and emits Applied. Clicking a swatch asks the chooser for a colour and emits
 * Changed when one is picked. A threshold is checked when its edit loses the focus within the
 * window, and also by Apply and Leave while the focus is still in an edit. A refused value is
 * restored and the edit keeps the focus, so the thresholds always stay between their neighbours
 * and within 0 ... kMaxThreshold.
 */
#include "shell/OffsetsPage.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/ProgramSettings.h"
#include "shell/ColorPageTexts.h"
#include "shell/DialogNumber.h"
#include "widgets/ColorChooser.h"
#include "widgets/ColorSwatch.h"

namespace ondrix {

OffsetsPage::OffsetsPage(ProgramSettings& settings, ColorChooser& chooser, QWidget* parent)
    : SettingsPage(parent), settings_(settings), chooser_(chooser) {
    // The order follows the Swatch enum, so colors_[s] is always the colour shown by swatch s.
    colors_ = {settings_.OffsColorAnavail, settings_.OffsColorOff, settings_.OffsColorNone,
               settings_.OffsColor1,       settings_.OffsColor2,   settings_.OffsColor3,
               settings_.OffsColor4,       settings_.OffsColor5};
    thresholds_ = {settings_.OffsMv1.Get(), settings_.OffsMv2.Get(), settings_.OffsMv3.Get(),
                   settings_.OffsMv4.Get()};
    for (int s = 0; s < kSwatches; ++s) {
        auto* swatch = new ColorSwatch(this);
        swatch->SetColor(colors_[static_cast<std::size_t>(s)]);
        swatches_[static_cast<std::size_t>(s)] = swatch;
        // The lambda captures s and swatch by value, so each connection edits its own slot.
        connect(swatch, &ColorSwatch::Clicked, this, [this, s, swatch] {
            auto& color = colors_[static_cast<std::size_t>(s)];
            // An empty result, such as a cancelled chooser, leaves the colour, the swatch and
            // Changed untouched.
            if (const auto chosen = chooser_.Choose(this, color)) {
                color = *chosen;
                swatch->SetColor(*chosen);
                emit Changed();
            }
        });
    }
    for (int k = 0; k < kThresholds; ++k) {
        auto* edit = new QLineEdit(QString::number(thresholds_[static_cast<std::size_t>(k)]), this);
        edit->setMaximumWidth(48);
        // Routes the edits' focus events through this page's eventFilter, which selects text on
        // entry and validates on exit.
        edit->installEventFilter(this);
        edits_[static_cast<std::size_t>(k)] = edit;
    }

    auto* top = new QVBoxLayout(this);
    auto* states = new QGridLayout;
    const char* captions[] = {ColorPageTexts::kUnavailable, ColorPageTexts::kSwitchedOff,
                              ColorPageTexts::kNoData};
    // kUnavailable ... kNoData are 0 ... 2, so s serves as the grid column and also as the index
    // into captions.
    for (int s = kUnavailable; s <= kNoData; ++s) {
        states->addWidget(new QLabel(captions[s], this), 0, s);
        states->addWidget(swatches_[static_cast<std::size_t>(s)], 1, s);
    }
    top->addLayout(states);
    top->addWidget(new QLabel(ColorPageTexts::kMapping, this));

    // Top to bottom: class 5, OffsMv4, class 4, ..., OffsMv1, class 1.
    auto* scale = new QGridLayout;
    scale->addWidget(new QLabel(ColorPageTexts::kScaleTop, this), 0, 0, Qt::AlignRight);
    scale->addWidget(new QLabel(ColorPageTexts::kScaleBottom, this), 8, 0, Qt::AlignRight);
    auto* axis = new QFrame(this);
    axis->setFrameShape(QFrame::VLine);
    scale->addWidget(axis, 0, 1, 9, 1);
    // band 0 puts kClass5 in row 0 and band 4 puts kClass1 in row 8, so the class swatches fill
    // the even rows of column 3.
    for (int band = 0; band < 5; ++band) {
        scale->addWidget(swatches_[static_cast<std::size_t>(kClass5 - band)], 2 * band, 3);
    }
    for (int k = 0; k < kThresholds; ++k) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(edits_[static_cast<std::size_t>(k)]);
        row->addWidget(new QLabel(ColorPageTexts::kThresholdTail, this));
        row->addStretch();
        // Threshold k goes to an odd row between its two classes. For example, k = 3 (OffsMv4)
        // lands in row 1, between class 5 and class 4, and k = 0 lands in row 7, between class 2
        // and class 1.
        scale->addLayout(row, 2 * (kThresholds - 1 - k) + 1, 2, 1, 3);
    }
    scale->setColumnStretch(4, 1);
    top->addLayout(scale);
    top->addStretch();

    // Tab walks the page top to bottom.
    QWidget* order[] = {swatches_[kUnavailable],
                        swatches_[kOff],
                        swatches_[kNoData],
                        swatches_[kClass5],
                        edits_[3],
                        swatches_[kClass4],
                        edits_[2],
                        swatches_[kClass3],
                        edits_[1],
                        swatches_[kClass2],
                        edits_[0],
                        swatches_[kClass1]};
    // Chains each widget to the next, which gives twelve widgets and eleven links.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

QString OffsetsPage::Caption() const {
    return ColorPageTexts::kOffsetsCaption;
}

bool OffsetsPage::Validate(int k) {
    const auto index = static_cast<std::size_t>(k);
    QLineEdit* edit = edits_[index];
    // The bounds are the neighbouring thresholds, and equality is allowed. With {10, 20, 30, 40},
    // k = 1 accepts 10 ... 20, k = 0 accepts 0 ... 20, and k = 3 accepts 30 ... 255.
    const int low = k == 0 ? 0 : thresholds_[index - 1];
    const int high = k == kThresholds - 1 ? kMaxThreshold : thresholds_[index + 1];
    const auto typed = ReadDialogNumber(edit->text());
    if (!typed || *typed < low || *typed > high) {
        QApplication::beep();
        edit->setFocus();
        edit->setText(QString::number(thresholds_[index]));
        edit->selectAll();
        return false;
    }
    // An accepted value is written back as the number that was read, so the text always shows it
    // in plain form.
    edit->setText(QString::number(*typed));
    // Changed is emitted only when the value really differs from the copy.
    if (thresholds_[index] != *typed) {
        thresholds_[index] = *typed;
        emit Changed();
    }
    return true;
}

// Returns -1 when the focus is not in any threshold edit.
int OffsetsPage::FocusedThreshold() const {
    const QWidget* focus = QApplication::focusWidget();
    for (int k = 0; k < kThresholds; ++k) {
        if (focus == edits_[static_cast<std::size_t>(k)]) return k;
    }
    return -1;
}

void OffsetsPage::Store() {
    settings_.OffsColorAnavail = colors_[kUnavailable];
    settings_.OffsColorOff = colors_[kOff];
    settings_.OffsColorNone = colors_[kNoData];
    settings_.OffsColor1 = colors_[kClass1];
    settings_.OffsColor2 = colors_[kClass2];
    settings_.OffsColor3 = colors_[kClass3];
    settings_.OffsColor4 = colors_[kClass4];
    settings_.OffsColor5 = colors_[kClass5];
    settings_.OffsMv1 = thresholds_[0];
    settings_.OffsMv2 = thresholds_[1];
    settings_.OffsMv3 = thresholds_[2];
    settings_.OffsMv4 = thresholds_[3];
    emit Applied();
}

// A refused value leaves the settings unchanged and the copies as they were, and returns false.
bool OffsetsPage::Apply() {
    const int k = FocusedThreshold();
    if (k >= 0 && !Validate(k)) return false;
    Store();
    return true;
}

// Checks the threshold edit that has the focus, but stores nothing. The edited copies stay pending
// until Apply.
bool OffsetsPage::Leave() {
    const int k = FocusedThreshold();
    return k < 0 || Validate(k);
}

bool OffsetsPage::eventFilter(QObject* watched, QEvent* event) {
    for (int k = 0; k < kThresholds; ++k) {
        QLineEdit* edit = edits_[static_cast<std::size_t>(k)];
        if (watched != edit) continue;
        if (event->type() == QEvent::FocusIn) {
            // After the click that brought the focus has placed the cursor.
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut && edit->isVisible()) {
            // The cast is valid because the event type was just checked to be FocusOut.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window taking the focus is no end of the typing.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // The result is not used here because Validate itself restores the value and takes
                // the focus back.
                Validate(k);
            }
        }
        // At most one edit can match, so the search stops there.
        break;
    }
    // The filter never consumes an event; every event continues to the base class.
    return SettingsPage::eventFilter(watched, event);
}

}  // namespace ondrix
