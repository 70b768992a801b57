/*
 * Shows message boxes for the core's flows. Show passes a box from another thread to the object's
 * thread and returns at once, while Ask opens a modal box on the calling thread and maps the
 * pressed button to an answer.
 */
#include "qt/QtUserPrompt.h"

#include <QMessageBox>
#include <QThread>

namespace ondrix {

namespace {

// Maps the prompt icons to Qt's icons. Error becomes Critical, and None or any unlisted value gets
// no icon.
QMessageBox::Icon ToIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QtUserPrompt::QtUserPrompt(QWidget* parent) : QObject(parent), parent_(parent) {}

void QtUserPrompt::Show(const std::string& text, const std::string& caption, PromptIcon icon) {
    // The strings are converted on the caller's thread, and the queued lambda captures the
    // QStrings by value, so it does not depend on the caller's strings once Show returns.
    const QString qText = QString::fromStdString(text);
    const QString qCaption = QString::fromStdString(caption);
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, qText, qCaption, icon] { ShowNow(qText, qCaption, icon); },
            Qt::QueuedConnection);
        return;
    }
    ShowNow(qText, qCaption, icon);
}

void QtUserPrompt::ShowNow(const QString& text, const QString& caption, PromptIcon icon) {
    // The parent is a QPointer: if the window is gone it reads null, and the box opens with no
    // parent.
    QMessageBox box(ToIcon(icon), caption, text, QMessageBox::Ok, parent_);
    // Messages quote file names and configuration values: never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

PromptAnswer QtUserPrompt::Ask(const std::string& text, const std::string& caption,
                               PromptButtons buttons, PromptIcon icon) {
    // Ok is the default, and it is kept for PromptButtons::Ok.
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
        case PromptButtons::Ok:
            break;
        case PromptButtons::OkCancel:
            standard = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case PromptButtons::YesNo:
            standard = QMessageBox::Yes | QMessageBox::No;
            break;
        case PromptButtons::YesNoCancel:
            standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(ToIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    standard, parent_);
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        // Any other result counts as Cancel, including a box closed with Escape or its close
        // button.
        default:
            return PromptAnswer::Cancel;
    }
}

}  // namespace ondrix
