#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// One page of the settings sheet ("Ondrix Options"). The sheet builds a page
// when it is first shown and keeps it until the sheet is destroyed.
class SettingsPage : public QWidget {
    Q_OBJECT

  public:
    using QWidget::QWidget;

    // The tab's caption, exactly as the operator reads it.
    virtual QString Caption() const = 0;
    // OK or Apply, sent to every page built so far in page order. False
    // refuses: the sheet stays open on this page.
    virtual bool Apply() = 0;
    // The operator switches to another page; false keeps this one current.
    virtual bool Leave() { return true; }
    // The page becomes the current one (also when the sheet is shown again).
    virtual void Activate() {}

    // A wrapped line of plain text explaining the fields around it.
    static QLabel* Note(const char* text, QWidget* parent);

  signals:
    // An edit the operator made: enables the sheet's Apply button.
    void Changed();
};
