/*
 * Builds the wrapped plain-text note labels that pages place under their fields.
 */
#include "shell/SettingsPage.h"

#include <QLabel>

QLabel* SettingsPage::Note(const char* text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);
    return note;
}
