#pragma once

#include <QDialog>
#include <string>

#include "exports/BidsExport.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace ondrix {

// "Export to BIDS": the dataset root (with Browse), subject, session, task
// and run of the open file. OK is refused, with the reason shown in the
// dialog, until the labels make a valid dataset.
class CBidsExportDialog : public QDialog {
    Q_OBJECT

  public:
    CBidsExportDialog(const std::string& fileName, const std::string& root, QWidget* parent);

    // What the fields say; session and run may be empty.
    BidsExportOptions Options() const;
    // The reason OK was refused last; empty when none was.
    QString Problem() const;

    void accept() override;

  private:
    void Browse();

    QLineEdit* root_;
    QLineEdit* subject_;
    QLineEdit* session_;
    QLineEdit* task_;
    QLineEdit* run_;
    QLabel* problem_;
};

}  // namespace ondrix
