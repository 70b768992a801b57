/*
 * The Colors settings page, with swatches for the two backgrounds, a bipolar check box, three
 * channel-colour modes and, for cycle mode, a count edit with spin buttons above a list of
 * colours. Every edit goes into copy_, a copy of the whole settings record, and emits Changed.
 * Apply writes only the colour fields back to settings_ and emits Applied. The count is read from
 * its edit when the edit loses the focus and again in Apply. A count that is not a number makes
 * Apply fail, and Activate later sends the focus back to the edit.
 */
#include "shell/ColorsPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/ColorPageTexts.h"
#include "shell/DialogNumber.h"
#include "views/SpinButtons.h"
#include "widgets/ColorChooser.h"
#include "widgets/ColorListDelegate.h"
#include "widgets/ColorSwatch.h"

namespace ondrix {

// copy_ is taken here once, so the widgets show and edit the settings as they stood when the page
// was made.
ColorsPage::ColorsPage(ProgramSettings& settings, ColorChooser& chooser, QWidget* parent)
    : SettingsPage(parent), settings_(settings), chooser_(chooser), copy_(settings) {
    background_ = new ColorSwatch(this);
    bipolarBox_ = new QCheckBox(ColorPageTexts::kBipolarBackground, this);
    bipolar_ = new ColorSwatch(this);
    auto* modeGroup = new QButtonGroup(this);
    const char* modeTexts[] = {ColorPageTexts::kOneColor, ColorPageTexts::kTwoColors,
                               ColorPageTexts::kCycleColors};
    // The button ids 0, 1 and 2 are the ColorSet values (one colour, odd/even, cycle). The
    // idClicked handler stores the id straight into copy_.ColorSet, and UpdateEnabling tests these
    // same numbers.
    for (int m = 0; m < 3; ++m) {
        modes_[static_cast<std::size_t>(m)] = new QRadioButton(modeTexts[m], this);
        modeGroup->addButton(modes_[static_cast<std::size_t>(m)], m);
    }
    one_ = new ColorSwatch(this);
    odd_ = new ColorSwatch(this);
    even_ = new ColorSwatch(this);
    count_ = new QLineEdit(this);
    count_->setMaximumWidth(48);
    spin_ = new SpinButtons(this);
    list_ = new QListWidget(this);
    // The delegate draws each entry from the colour stored under ColorListDelegate::ColorRole. The
    // items carry no text.
    list_->setItemDelegate(new ColorListDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);

    auto* top = new QVBoxLayout(this);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(new QLabel(ColorPageTexts::kBackground, this));
    backgroundRow->addWidget(background_);
    backgroundRow->addStretch();
    top->addLayout(backgroundRow);
    auto* bipolarRow = new QHBoxLayout;
    bipolarRow->addWidget(bipolarBox_);
    bipolarRow->addWidget(bipolar_);
    bipolarRow->addStretch();
    top->addLayout(bipolarRow);
    auto* channels = new QGroupBox(ColorPageTexts::kChannelsColors, this);
    auto* grid = new QGridLayout(channels);
    grid->addWidget(modes_[0], 0, 0);
    grid->addWidget(one_, 0, 1);
    grid->addWidget(modes_[1], 1, 0);
    grid->addWidget(odd_, 1, 1);
    grid->addWidget(even_, 1, 2);
    grid->addWidget(modes_[2], 2, 0);
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(0);
    countRow->addWidget(count_);
    countRow->addWidget(spin_);
    countRow->addStretch();
    grid->addLayout(countRow, 2, 1, 1, 2);
    grid->addWidget(list_, 3, 0, 1, 3);
    top->addWidget(channels);
    top->addStretch();

    // The clamp keeps the index into modes_ below in range. A stored 5 becomes 2 (cycle) and -1
    // becomes 0 (one colour).
    copy_.ColorSet = std::clamp(copy_.ColorSet, 0, 2);
    background_->SetColor(copy_.BGcolor);
    bipolar_->SetColor(copy_.BGBPcolor);
    bipolarBox_->setChecked(copy_.bBPsep != 0);
    modes_[static_cast<std::size_t>(copy_.ColorSet)]->setChecked(true);
    one_->SetColor(copy_.ColorOne);
    odd_->SetColor(copy_.Color2Odd);
    even_->SetColor(copy_.Color2Even);
    // SetCount clamps NumColors, grows ColorList to that length and fills the list widget, all
    // before UpdateEnabling runs.
    SetCount(copy_.NumColors);
    UpdateEnabling();

    // Each lambda hands Choose a reference into copy_, so the chosen colour lands in the matching
    // field.
    connect(background_, &ColorSwatch::Clicked, this,
            [this] { Choose(*background_, copy_.BGcolor); });
    connect(bipolar_, &ColorSwatch::Clicked, this, [this] { Choose(*bipolar_, copy_.BGBPcolor); });
    connect(one_, &ColorSwatch::Clicked, this, [this] { Choose(*one_, copy_.ColorOne); });
    connect(odd_, &ColorSwatch::Clicked, this, [this] { Choose(*odd_, copy_.Color2Odd); });
    connect(even_, &ColorSwatch::Clicked, this, [this] { Choose(*even_, copy_.Color2Even); });
    // clicked fires only on user action, so the setChecked calls above emit no Changed while the
    // page is built.
    connect(bipolarBox_, &QCheckBox::clicked, this, [this] {
        copy_.bBPsep = bipolarBox_->isChecked() ? 1 : 0;
        UpdateEnabling();
        emit Changed();
    });
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int mode) {
        copy_.ColorSet = mode;
        UpdateEnabling();
        emit Changed();
    });
    connect(spin_, &SpinButtons::Step, this, &ColorsPage::OnSpin);
    // A selection, not the current item: focus entering the list by Tab
    // opens nothing. The chooser opens once the click or key is handled.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const auto selected = list_->selectedItems();
        if (selected.isEmpty()) return;
        const int row = list_->row(selected.front());
        QMetaObject::invokeMethod(
            this, [this, row] { ChooseListEntry(row); }, Qt::QueuedConnection);
    });
    // The filter sees the count edit lose focus, which is when a typed count is read.
    count_->installEventFilter(this);
}

QString ColorsPage::Caption() const {
    return ColorPageTexts::kColorsCaption;
}

// chooser_.Choose gets the current value and returns an empty optional on cancel. A cancel leaves
// the field and the swatch as they were and emits nothing.
void ColorsPage::Choose(ColorSwatch& swatch, uint32_t& field) {
    const auto chosen = chooser_.Choose(this, field);
    if (!chosen) return;
    field = *chosen;
    swatch.SetColor(*chosen);
    emit Changed();
}

void ColorsPage::ChooseListEntry(int row) {
    // The row was captured when the call was queued. The list or ColorList may have changed since
    // then, so a stale row does nothing.
    if (row < 0 || row >= list_->count() || row >= static_cast<int>(copy_.ColorList.size())) return;
    uint32_t& entry = copy_.ColorList[static_cast<std::size_t>(row)];
    if (const auto chosen = chooser_.Choose(this, entry)) {
        entry = *chosen;
        // Only the item's ColorRole data changes. The delegate repaints from it on the viewport
        // update below.
        list_->item(row)->setData(ColorListDelegate::ColorRole, QVariant::fromValue(entry));
    }
    // Nothing stays selected, so the next click on any entry chooses again.
    {
        // Blocking the list's signals keeps clearing the selection from firing
        // itemSelectionChanged, which would open the chooser again.
        const QSignalBlocker block(list_);
        list_->clearSelection();
        list_->setCurrentRow(-1);
    }
    list_->viewport()->update();
    // Changed is emitted even when the chooser was cancelled.
    emit Changed();
}

void ColorsPage::OnSpin(int step) {
    // SetCount clamps the sum: at 64 a step of +1 stays 64, yet Changed is still emitted.
    SetCount(copy_.NumColors + step);
    emit Changed();
}

bool ColorsPage::ReadCount() {
    const auto typed = ReadDialogNumber(count_->text());
    // When the edit is disabled it only held text left over from cycle mode. The stored count is
    // put back and the read succeeds.
    if (!typed && !count_->isEnabled()) {
        // Left behind when another mode was chosen: an edit the operator
        // cannot reach must not hold the sheet open.
        count_->setText(QString::number(copy_.NumColors));
        countRefused_ = false;
        return true;
    }
    if (!typed) {
        QApplication::beep();
        count_->setFocus();
        // countRefused_ stays set until a later read succeeds, so Activate can bring the focus
        // back to the edit.
        countRefused_ = true;
        return false;
    }
    countRefused_ = false;
    const int before = copy_.NumColors;
    SetCount(*typed);
    // The clamp can leave the count unchanged: typing 100 while it is already 64 stores 64 and
    // emits no Changed.
    if (copy_.NumColors != before) emit Changed();
    return true;
}

void ColorsPage::SetCount(int count) {
    // Clamps to 1..64, so 0 becomes 1 and 100 becomes 64.
    copy_.NumColors = std::clamp(count, kMinColors, kMaxColors);
    auto& colors = copy_.ColorList;
    // ColorList only grows. Lowering the count keeps the later entries, so raising it again brings
    // their colours back. A new entry i takes DefaultCycle[i % size]: with eight defaults, entry
    // 10 gets DefaultCycle[2].
    for (std::size_t i = colors.size(); i < static_cast<std::size_t>(copy_.NumColors); ++i) {
        colors.push_back(copy_.DefaultCycle[i % copy_.DefaultCycle.size()]);
    }
    // The edit is rewritten with the clamped value, so a typed 100 reads 64 afterwards.
    count_->setText(QString::number(copy_.NumColors));
    FillList();
}

void ColorsPage::FillList() {
    // The signal blocker keeps removing or adding items from reaching the selection handler that
    // opens the chooser.
    const QSignalBlocker block(list_);
    // Items beyond the shown count are deleted from the end and missing ones are appended. Items
    // that already exist are reused and only get their colour reset.
    const int shown = std::min(copy_.NumColors, static_cast<int>(copy_.ColorList.size()));
    while (list_->count() > shown) delete list_->takeItem(list_->count() - 1);
    while (list_->count() < shown) list_->addItem(new QListWidgetItem);
    for (int i = 0; i < shown; ++i) {
        list_->item(i)->setData(ColorListDelegate::ColorRole,
                                QVariant::fromValue(copy_.ColorList[static_cast<std::size_t>(i)]));
    }
    list_->viewport()->update();
}

void ColorsPage::UpdateEnabling() {
    const int mode = copy_.ColorSet;
    // The bipolar swatch follows its check box, whatever the mode.
    bipolar_->setEnabled(bipolarBox_->isChecked());
    one_->setEnabled(mode == 0);
    odd_->setEnabled(mode == 1);
    even_->setEnabled(mode == 1);
    count_->setEnabled(mode == 2);
    spin_->setEnabled(mode == 2);
    list_->setEnabled(mode == 2);
    // Out of cycle mode the list is a plain button-face field.
    QPalette pal = list_->palette();
    // The same Base colour goes into all three colour groups. A disabled list therefore shows the
    // button colour instead of the disabled group's own base.
    const QColor base = mode == 2 ? palette().color(QPalette::Active, QPalette::Base)
                                  : palette().color(QPalette::Active, QPalette::Button);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, base);
    }
    list_->setPalette(pal);
}

bool ColorsPage::Apply() {
    // The check box and the mode are read again from the widgets themselves, so copy_ matches what
    // is on screen before anything is stored.
    copy_.bBPsep = bipolarBox_->isChecked() ? 1 : 0;
    for (int m = 0; m < 3; ++m) {
        if (modes_[static_cast<std::size_t>(m)]->isChecked()) copy_.ColorSet = m;
    }
    UpdateEnabling();
    // On a refused count nothing reaches settings_. The edit's text is selected so that typing
    // replaces it.
    if (!ReadCount()) {
        count_->selectAll();
        FillList();
        return false;
    }
    // Only the colour fields are copied back. Every other field of settings_ keeps whatever other
    // pages stored there.
    settings_.BGcolor = copy_.BGcolor;
    settings_.BGBPcolor = copy_.BGBPcolor;
    settings_.bBPsep = copy_.bBPsep;
    settings_.ColorOne = copy_.ColorOne;
    settings_.Color2Odd = copy_.Color2Odd;
    settings_.Color2Even = copy_.Color2Even;
    settings_.ColorSet = copy_.ColorSet;
    settings_.NumColors = copy_.NumColors;
    settings_.ColorList = copy_.ColorList;
    emit Applied();
    return true;
}

void ColorsPage::Activate() {
    // A count refused while another page was current gets the focus now.
    if (!countRefused_) return;
    count_->setFocus();
    count_->selectAll();
}

bool ColorsPage::eventFilter(QObject* watched, QEvent* event) {
    // Only an enabled, visible edit is read. A focus-out on a hidden page or outside cycle mode
    // reads nothing.
    if (watched == count_ && event->type() == QEvent::FocusOut && count_->isEnabled() &&
        count_->isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus is no end of the typing.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) ReadCount();
    }
    // The event is never consumed here. It always goes on to the base filter.
    return SettingsPage::eventFilter(watched, event);
}

}  // namespace ondrix
