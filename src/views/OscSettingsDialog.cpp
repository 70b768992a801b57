/*
 * Builds the settings dialog from a copy of the given fields, and closes it with one of the
 * Outcome codes as its result. Every button goes through Press, and Press is public, so calling it
 * has the same effect as a click. Cancel and Load default close at once. Ok, Save as default and
 * Save now close only after Validate, which accepts a refresh period of 1 to 999 ms and only then
 * writes the edits into the fields that Result returns.
 */
#include "views/OscSettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "views/ViewTexts.h"

namespace ondrix {

OscSettingsDialog::OscSettingsDialog(const Fields& fields, QWidget* parent)
    : QDialog(parent), fields_(fields) {
    setWindowTitle(ViewTexts::kSettingsTitle);
    auto* grid = new QGridLayout(this);
    name_ = new QLineEdit(QString::fromStdString(fields.name), this);
    name_->setObjectName("windowName");
    // A name is cut at 255 characters as it is typed.
    name_->setMaxLength(255);
    timer_ = new QLineEdit(QString::number(fields.timerMs), this);
    timer_->setObjectName("refreshTimer");
    saveOnClose_ = new QCheckBox(ViewTexts::kSaveOnClose, this);
    saveOnClose_->setChecked(fields.saveOnClose);
    ok_ = new QPushButton(ViewTexts::kOk, this);
    cancel_ = new QPushButton(ViewTexts::kCancel, this);
    loadDefault_ = new QPushButton(ViewTexts::kLoadDefault, this);
    saveAsDefault_ = new QPushButton(ViewTexts::kSaveAsDefault, this);
    saveNow_ = new QPushButton(ViewTexts::kSaveNow, this);
    // Enter in any of the line edits presses Ok.
    ok_->setDefault(true);

    grid->addWidget(new QLabel(ViewTexts::kWindowName, this), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(ViewTexts::kRefreshTimer, this), 1, 0);
    grid->addWidget(timer_, 1, 1);
    grid->addWidget(new QLabel(ViewTexts::kMs, this), 1, 2);
    grid->addWidget(saveOnClose_, 2, 0, 1, 3);
    grid->addWidget(loadDefault_, 3, 0);
    grid->addWidget(saveAsDefault_, 3, 1);
    grid->addWidget(saveNow_, 3, 2);
    // Ok and Cancel sit in a fourth column, beside the first two rows.
    grid->addWidget(ok_, 0, 3);
    grid->addWidget(cancel_, 1, 3);

    connect(ok_, &QPushButton::clicked, this, [this] { Press(Ok); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Press(Cancelled); });
    connect(loadDefault_, &QPushButton::clicked, this, [this] { Press(LoadDefault); });
    connect(saveAsDefault_, &QPushButton::clicked, this, [this] { Press(SaveAsDefault); });
    connect(saveNow_, &QPushButton::clicked, this, [this] { Press(SaveNow); });
}

// Any code other than the four named ones gives the Cancel button, Cancelled included.
QPushButton* OscSettingsDialog::Button(int outcome) const {
    switch (outcome) {
        case Ok:
            return ok_;
        case LoadDefault:
            return loadDefault_;
        case SaveAsDefault:
            return saveAsDefault_;
        case SaveNow:
            return saveNow_;
        default:
            return cancel_;
    }
}

bool OscSettingsDialog::Validate() {
    bool number = false;
    const int timer = timer_->text().trimmed().toInt(&number);
    // Blanks are trimmed first. " 25 " is accepted. "0", "1000" and "2.5" are refused, the last
    // because toInt fails on it.
    if (!number || timer < 1 || timer > 999) {
        QApplication::beep();
        timer_->setFocus();
        timer_->selectAll();
        return false;
    }
    // The fields change only after the timer check passes, so a refused press leaves Result as the
    // dialog was opened.
    fields_.name = name_->text().toStdString();
    fields_.timerMs = timer;
    fields_.saveOnClose = saveOnClose_->isChecked();
    return true;
}

void OscSettingsDialog::Press(int outcome) {
    // These two skip validation, so a bad timer entry never blocks them; the fields stay as they
    // were passed in.
    if (outcome == Cancelled || outcome == LoadDefault) {
        done(outcome);
        return;
    }
    // On a refused timer the dialog stays open, with the timer text selected for retyping.
    if (Validate()) done(outcome);
}

}  // namespace ondrix
