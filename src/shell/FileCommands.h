#pragma once

#include <functional>
#include <string>

#include "exports/MatlabExport.h"
#include "recording/FrameMessage.h"

class QTabWidget;
class QWidget;

namespace ondrix {

class AcquisitionSession;
class CFileInfoPanel;
class CHardwarePanel;
class CRecordList;
class NewFileDialogs;
class ProgramSettings;
class UserPrompt;
class ViewArea;

// The File menu's work on the recording file: New, Open, Close, the Matlab
// and the BIDS exports, and the file's tabs among the panels. Window thread
// only.
class FileCommands {
  public:
    // The panels the file shows in; the hardware panel is null without hardware.
    struct Panels {
        QTabWidget* tabs = nullptr;
        CHardwarePanel* hardware = nullptr;
        CFileInfoPanel* fileInfo = nullptr;
        CRecordList* recordList = nullptr;
    };
    // What the commands ask of the window around them.
    struct Hooks {
        std::function<void()> commandsChanged;
        std::function<void()> titleChanged;
        // Records may have left the queue for the disk.
        std::function<void()> queueChanged;
        // A snapshot view for the new file, once this command is over.
        std::function<void()> openSnapshotLater;
    };

    FileCommands(QWidget& window, ProgramSettings& settings, AcquisitionSession& session,
                 NewFileDialogs& dialogs, UserPrompt& prompt, ViewArea& views, Panels panels,
                 Hooks hooks);

    void New();
    void Open();
    // Open with the path chosen: closes every view, opens the file for
    // review, shows it in the panels and opens a snapshot view. False when
    // it is not opened (a file is open, acquisition runs, or the reader
    // refused it and said why).
    bool OpenFile(const std::string& path);
    void Close();
    // What New and Close show once the session made or closed the file
    // (scripts make and close files too).
    void ShowNewFile();
    void ShowClosedFile();
    void MatlabExport();
    // Writes the open file to a Matlab file off the window thread, showing
    // the progress; Cancel removes what was written. Messages are shown
    // once it is over.
    MatlabExportResult ExportToMatlab(const std::string& path);
    // The export reads the file on its own descriptor, off the window thread.
    void ExportBids();

    // A record the recording thread completed: its row in the list and the
    // snapshot views.
    void RecordDone(const msg::RecordDone& done);
    // The waiting box until every record queued for the disk is written.
    void WaitForQueuedRecords();

    // An export reads the file: nothing may change it meanwhile.
    bool Exporting() const { return exporting_; }
    // The waiting box is up: the window does not close meanwhile.
    bool Draining() const { return draining_; }

  private:
    // The "File Info" and "List" tabs, shown or taken away.
    void ShowFileTabs(bool fileInfo, bool list);

    QWidget& window_;
    ProgramSettings& settings_;
    AcquisitionSession& session_;
    NewFileDialogs& dialogs_;
    UserPrompt& prompt_;
    ViewArea& views_;
    Panels panels_;
    Hooks hooks_;
    std::string bidsRoot_;  // the dataset folder of the last export
    bool exporting_ = false;
    bool draining_ = false;
};

}  // namespace ondrix
