/*
 * Runs the options sheet with one tab per factory, each tab holding an empty holder widget until
 * its page is built on first display. OnCurrentChanged asks the leaving page's Leave and reverts
 * the tab if it refuses, then builds and activates the new page. reverting_ keeps the sheet's own
 * tab changes from re-entering that logic. Each page's Changed signal marks its index in changed_,
 * which enables Apply. ApplyPages applies the built, usable pages in order and stops at the first
 * refusal. ShowSheet and HideSheet disable and re-enable the owner and remember the last tab.
 */
#include "shell/SettingsSheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/SettingsPage.h"
#include "shell/SettingsTexts.h"

namespace ondrix {

SettingsSheet::SettingsSheet(QWidget* owner, std::vector<PageFactory> pages)
    : QDialog(owner), factories_(std::move(pages)) {
    setObjectName("SettingsSheet");
    setWindowTitle(SettingsTexts::kSheetCaption);
    setModal(false);
    // pages_ and changed_ are sized like factories_ so every index lines up; pages stay null until
    // built.
    pages_.assign(factories_.size(), nullptr);
    changed_.assign(factories_.size(), false);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("settingsTabs");
    // Every page's caption in sight: the sheet is as wide as its tabs.
    tabs_->setUsesScrollButtons(false);
    for (const PageFactory& factory : factories_) {
        auto* holder = new QWidget(tabs_);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holders_.push_back(holder);
        // The factory's caption shows until BuildPage replaces it with the page's own Caption.
        tabs_->addTab(holder, factory.caption);
    }
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    apply_ = buttons->button(QDialogButtonBox::Apply);
    apply_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsSheet::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { ApplyPages(); });
    layout->addWidget(buttons);
    connect(tabs_, &QTabWidget::currentChanged, this, &SettingsSheet::OnCurrentChanged);
}

// Destroyed while shown (the owner closing): the owner is not left disabled.
SettingsSheet::~SettingsSheet() {
    if (isVisible() && parentWidget() != nullptr) parentWidget()->setEnabled(true);
}

SettingsPage* SettingsSheet::Page(int index) const {
    // Out-of-range indexes, such as shown_ still at -1, give null.
    if (index < 0 || index >= PageCount()) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

int SettingsSheet::CurrentIndex() const {
    return tabs_->currentIndex();
}

void SettingsSheet::SelectPage(int index) {
    tabs_->setCurrentIndex(index);
}

void SettingsSheet::ShowSheet(bool acquisitionRunning) {
    // The first page is built when the sheet is first shown.
    if (shown_ < 0 && PageCount() > 0) {
        OnCurrentChanged(CurrentIndex());
    } else if (!isVisible() && last_ >= 0 && last_ < PageCount()) {
        SelectPage(last_);
        MarkChanged(last_, false);
        if (SettingsPage* page = Page(last_)) page->Activate();
    }
    SetAcquisitionRunning(acquisitionRunning);
    // The owner is disabled while the sheet is up; HideSheet and the destructor enable it again.
    if (parentWidget() != nullptr) parentWidget()->setEnabled(false);
    // A window may stay enabled under a disabled owner only when told so.
    setEnabled(true);
    show();
    raise();
    activateWindow();
}

void SettingsSheet::SetAcquisitionRunning(bool running) {
    running_ = running;
    if (kAcquisitionPage < PageCount()) {
        // The holder is disabled rather than the page, so a page not yet built is covered too.
        holders_[kAcquisitionPage]->setEnabled(!running);
    }
}

bool SettingsSheet::PageUsable(int index) const {
    // Only the acquisition page is unusable, and only while acquisition runs.
    return !(running_ && index == kAcquisitionPage);
}

bool SettingsSheet::ApplyPages() {
    for (int i = 0; i < PageCount(); ++i) {
        SettingsPage* page = Page(i);
        // A page that cannot be used keeps what it shows for a later Apply.
        if (page == nullptr || !PageUsable(i)) continue;
        if (!page->Apply()) {
            // The refusing page is brought to the front; reverting_ keeps OnCurrentChanged from
            // asking the current page to Leave, so shown_ is set here instead.
            if (CurrentIndex() != i) {
                reverting_ = true;
                SelectPage(i);
                reverting_ = false;
                shown_ = i;
                page->Activate();
            }
            return false;
        }
        // A mark is cleared only after a successful Apply; skipped pages keep theirs, so Apply
        // stays enabled for them.
        changed_[static_cast<size_t>(i)] = false;
    }
    apply_->setEnabled(std::find(changed_.begin(), changed_.end(), true) != changed_.end());
    return true;
}

void SettingsSheet::accept() {
    // OK hides the sheet only when every page applied.
    if (ApplyPages()) HideSheet();
}

void SettingsSheet::reject() {
    HideSheet();
}

void SettingsSheet::HideSheet() {
    // Remembered so ShowSheet can bring this tab back.
    last_ = CurrentIndex();
    hide();
    if (QWidget* owner = parentWidget()) {
        owner->setEnabled(true);
        owner->raise();
        owner->activateWindow();
    }
}

void SettingsSheet::BuildPage(int index) {
    // A page is built only once.
    if (Page(index) != nullptr) return;
    SettingsPage* page = factories_[static_cast<size_t>(index)].build();
    QWidget* holder = holders_[static_cast<size_t>(index)];
    // Reparented into its holder, so Qt deletes the page with the sheet.
    page->setParent(holder);
    holder->layout()->addWidget(page);
    pages_[static_cast<size_t>(index)] = page;
    tabs_->setTabText(index, page->Caption());
    connect(page, &SettingsPage::Changed, this, [this, index] { MarkChanged(index, true); });
}

void SettingsSheet::OnCurrentChanged(int index) {
    // Ignored while the sheet changes the tab itself; -1 comes when there are no tabs.
    if (reverting_ || index < 0) return;
    // On first display shown_ is -1, so Page gives null and no Leave is asked.
    if (SettingsPage* leaving = Page(shown_); leaving != nullptr && shown_ != index) {
        if (!leaving->Leave()) {
            reverting_ = true;
            SelectPage(shown_);
            reverting_ = false;
            return;
        }
    }
    shown_ = index;
    BuildPage(index);
    Page(index)->Activate();
}

void SettingsSheet::MarkChanged(int index, bool changed) {
    changed_[static_cast<size_t>(index)] = changed;
    // Apply stays enabled while any page is marked changed.
    apply_->setEnabled(std::find(changed_.begin(), changed_.end(), true) != changed_.end());
}

}  // namespace ondrix
