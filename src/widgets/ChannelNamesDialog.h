#pragma once

#include <QDialog>
#include <QPointer>

#include "widgets/ChannelGrid.h"

class QPushButton;

namespace ondrix {

// The enlarged, resizable view of a channel grid, opened by a right click on
// it: a copy of the grid to select channels in more comfortably and, for the
// hardware panel's grid, a button to load electrode names from a file. OK
// hands the copy's selection back; Cancel and Close keep the source's.
class ChannelNamesDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr const char* kCaption = "Dialog";
    static constexpr const char* kLoadButton = "Load Channel Names";
    static constexpr const char* kCancelButton = "Cancel";
    static constexpr const char* kOkButton = "OK";
    // The size it opens at, and the least it can be made: cells wide enough
    // for a label, on a screen that has room for it.
    static constexpr int kInitialWidth = 1000;
    static constexpr int kInitialHeight = 400;

    ChannelNamesDialog(ChannelGrid& source, QWidget* owner);

    ChannelGrid& Copy() { return *copy_; }
    QPushButton& LoadButton() { return *load_; }
    QPushButton& CancelButton() { return *cancel_; }
    QPushButton& OkButton() { return *ok_; }

    void accept() override;

  private:
    void LoadNames();

    // The grid may go while the dialog is open (its view closed meanwhile).
    QPointer<ChannelGrid> source_;
    ChannelGrid* copy_;
    QPushButton* load_;
    QPushButton* cancel_;
    QPushButton* ok_;
};

}  // namespace ondrix
