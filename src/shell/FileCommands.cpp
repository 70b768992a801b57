/*
 * Carries out the recording file's commands on the window thread. Each command checks the
 * session's file snapshot, asks the session to make, open, close or export the file, then brings
 * the panels, tabs, snapshot views and title in line through the hooks. Records still queued for
 * the disk are waited out before New, Close and the Matlab export. Both exports run through
 * BackgroundTask with exporting_ set, raising commandsChanged before and after so the commands
 * follow it. RecordDone adds a list row for each completed record the recording thread reports.
 */
#include "shell/FileCommands.h"

#include <QFileInfo>
#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "exports/BidsExport.h"
#include "platform/FileTime.h"
#include "platform/UserPrompt.h"
#include "recording/NewFileDialogs.h"
#include "session/AcquisitionSession.h"
#include "settings/ProgramSettings.h"
#include "shell/BackgroundTask.h"
#include "shell/CBidsExportDialog.h"
#include "shell/CFileInfoPanel.h"
#include "shell/CHardwarePanel.h"
#include "shell/CRecordDrainDialog.h"
#include "shell/CRecordList.h"
#include "shell/RecordListModel.h"
#include "shell/ShellTexts.h"
#include "shell/ViewArea.h"
#include "views/CSnapBar.h"

namespace ondrix {

FileCommands::FileCommands(QWidget& window, ProgramSettings& settings, AcquisitionSession& session,
                           NewFileDialogs& dialogs, UserPrompt& prompt, ViewArea& views,
                           Panels panels, Hooks hooks)
    : window_(window),
      settings_(settings),
      session_(session),
      dialogs_(dialogs),
      prompt_(prompt),
      views_(views),
      panels_(panels),
      hooks_(std::move(hooks)) {}

void FileCommands::New() {
    // New only works while no file is open.
    if (session_.File().open) return;
    // A file given up after a failure may still have records on their way.
    WaitForQueuedRecords();
    // The session gets the dialogs, the prompt and the local time now; NotOpened leaves every
    // panel untouched, and any other result shows the new file.
    const AcquisitionSession::NewFileResult made =
        session_.NewFile(dialogs_, prompt_, FileTimeToLocalTime(LocalFileTimeNow()));
    if (made == AcquisitionSession::NewFileResult::NotOpened) return;
    ShowNewFile();
}

void FileCommands::ShowNewFile() {
    views_.Bookkeeping().commonRecord = 0;
    if (CHardwarePanel* hardware = panels_.hardware) {
        // Setting the hardware panel to its own model's current mode number makes it show that
        // mode again for the new file.
        hardware->SetMode(hardware->Model().ModeNumber());
    }
    hooks_.titleChanged();
    panels_.recordList->FillFromFile(&session_);
    // A new file gets the List tab but not File Info; Open shows both.
    ShowFileTabs(false, true);
    const std::vector<CSnapBar*> panels = views_.SnapshotPanels();
    const AcquisitionSession::FileChannelSet set = session_.FileChannels();
    // Every snapshot panel takes the file's channel set and starts at zero records; with no panel
    // at all, one is opened through the hook once this command returns.
    for (CSnapBar* bar : panels) {
        bar->SetChannelSet(set.labels, set.states, set.positions, set.exg);
        bar->SetRecordCount(0);
        bar->RedrawGrids();
    }
    if (panels.empty()) hooks_.openSnapshotLater();
}

void FileCommands::Open() {
    if (session_.File().open) return;
    const std::optional<std::string> path = dialogs_.OpenFile(settings_.Folder);
    if (!path) return;
    OpenFile(*path);
}

bool FileCommands::OpenFile(const std::string& path) {
    // Refused without any prompt while a file is open or the engine runs, so a caller such as a
    // script just gets false.
    if (session_.File().open || session_.Engine().running) return false;
    views_.CloseAllViewsNow();
    if (!session_.OpenForReview(path, prompt_)) {
        // The command states are refreshed on failure too, since the views were already closed.
        hooks_.commandsChanged();
        return false;
    }
    views_.Bookkeeping().commonRecord = 0;
    panels_.fileInfo->ShowFileInfo(&session_);
    panels_.recordList->FillFromFile(&session_);
    ShowFileTabs(true, true);
    // File Info is brought to the front over whichever tab was current.
    panels_.tabs->setCurrentWidget(panels_.fileInfo);
    hooks_.titleChanged();
    hooks_.commandsChanged();
    // Beyond RecordListModel::kMaxRows records the user is told the list is cut, with both counts
    // in the message.
    if (const int64_t records = session_.File().records; records > RecordListModel::kMaxRows) {
        prompt_.Show(
            QString(ShellTexts::kListCut).arg(records).arg(RecordListModel::kMaxRows).toStdString(),
            ShellTexts::kAppTitle, PromptIcon::Information);
    }
    hooks_.openSnapshotLater();
    return true;
}

void FileCommands::Close() {
    if (!session_.File().open) return;
    // Records still queued for the disk are written first so they end up in the file; if the
    // session then refuses to close, nothing is shown as closed.
    WaitForQueuedRecords();
    if (!session_.CloseFile()) return;
    ShowClosedFile();
}

void FileCommands::ShowClosedFile() {
    views_.CloseAllViews();
    // The hardware panel, when there is one, is enabled again.
    if (panels_.hardware != nullptr) panels_.hardware->setEnabled(true);
    panels_.fileInfo->ShowFileInfo(nullptr);
    panels_.recordList->FillFromFile(nullptr);
    ShowFileTabs(false, false);
    hooks_.titleChanged();
}

void FileCommands::ShowFileTabs(bool fileInfo, bool list) {
    // indexOf gives -1 for a panel that is not a tab, so a panel is added only when absent and
    // removed only when present; removeTab leaves the page alive, so it is hidden as well.
    const auto show = [this](QWidget* panel, const char* name, bool on) {
        const int at = panels_.tabs->indexOf(panel);
        if (on && at < 0) {
            panels_.tabs->addTab(panel, name);
        } else if (!on && at >= 0) {
            panels_.tabs->removeTab(at);
            panel->hide();
        }
    };
    show(panels_.fileInfo, ShellTexts::kFileInfoTab, fileInfo);
    show(panels_.recordList, ShellTexts::kListTab, list);
}

// ---- exports ------------------------------------------------------------------

void FileCommands::MatlabExport() {
    const FileSnapshot file = session_.File();
    // No export without an open file holding at least one record.
    if (!file.open || file.records < 1) return;
    const std::optional<std::string> chosen =
        dialogs_.SaveMatlabFile(settings_.MatlabFolder, file.title);
    if (!chosen) return;
    QFileInfo info(QString::fromStdString(*chosen));
    // A name chosen without an extension gets .mat, so trial1 becomes trial1.mat, while a name
    // with any suffix, such as trial.1, keeps it.
    if (info.suffix().isEmpty()) info.setFile(info.filePath() + ".mat");
    // The folder is remembered for the next dialog before the export runs, whatever its outcome.
    settings_.MatlabFolder = info.absolutePath().toStdString();
    // After Stop the last records may still wait for the disk; they belong
    // in the export as they do in the closed file.
    WaitForQueuedRecords();
    ExportToMatlab(info.filePath().toStdString());
}

MatlabExportResult FileCommands::ExportToMatlab(const std::string& path) {
    // The commands that would change the file stay away meanwhile.
    exporting_ = true;
    hooks_.commandsChanged();
    BackgroundTask::Box box;
    box.objectName = "matlabExportProgress";
    box.title = ShellTexts::kExportTitle;
    box.label = ShellTexts::kExporting;
    box.cancelText = ShellTexts::kCancel;
    // The box counts in records: the total is the file's record count and the callback reports
    // records written.
    box.total = session_.File().records;
    MatlabExportResult result;
    const BackgroundTask::Outcome outcome =
        BackgroundTask::Run(&window_, box, [&](BackgroundTask::Progress& progress) {
            result = session_.ExportToMatlab(path, [&progress](int64_t written, int64_t) {
                progress.Report(written);
                // Returning false once Cancel is pressed asks the export to stop.
                return !progress.Cancelled();
            });
            return result.message;
        });
    exporting_ = false;
    // What the export says waits for the box to go.
    if (outcome.failed) {
        // A file still open for writing outlives whatever stopped the export.
        result = MatlabExportResult{};
        result.message = outcome.text;
        // A task that failed outright shows its own text as an error; otherwise the result tells
        // the user itself.
        prompt_.Show(result.message, ShellTexts::kExportTitle, PromptIcon::Error);
    } else {
        result.Tell(prompt_);
    }
    hooks_.commandsChanged();
    return result;
}

// A copy of a long recording takes a while. A file still open for writing
// gets its record count at close, so it is closed first.
void FileCommands::ExportBids() {
    const FileSnapshot file = session_.File();
    if (!file.open) return;
    // The path is copied before Close, which changes what the session reports.
    const std::string path = file.path;
    if (file.writing) {
        if (prompt_.Ask("The recording file is closed before it is exported. Close it now?",
                        "Export to BIDS", PromptButtons::YesNo) != PromptAnswer::Yes) {
            return;
        }
        Close();
        // If the file is still open after Close, the export is dropped.
        if (session_.File().open) return;
    }
    CBidsExportDialog dialog(BdfReader::TitleOf(path), bidsRoot_, &window_);
    if (dialog.exec() != QDialog::Accepted) return;
    const BidsExportOptions options = dialog.Options();
    // The chosen dataset folder becomes the dialog's default for the next export in this run.
    bidsRoot_ = options.root;

    // The window stays live meanwhile; closing it waits for the export.
    exporting_ = true;
    hooks_.commandsChanged();
    BackgroundTask::Box box;
    box.label = "Exporting to BIDS...";
    box.minimumDurationMs = 500;
    BidsExportResult result;
    const BackgroundTask::Outcome outcome =
        BackgroundTask::Run(&window_, box, [&](BackgroundTask::Progress&) {
            result = BidsExport::Export(path, options);
            return result.message;
        });
    if (outcome.failed) {
        // A failed task replaces whatever the export returned with the task's own text.
        result = BidsExportResult{};
        result.message = outcome.text;
    }
    exporting_ = false;
    hooks_.commandsChanged();
    // Caption and icon both follow result.ok.
    prompt_.Show(result.message, result.ok ? "Exported to BIDS" : "Export to BIDS failed",
                 result.ok ? PromptIcon::Information : PromptIcon::Error);
}

// ---- records --------------------------------------------------------------------

void FileCommands::RecordDone(const msg::RecordDone& done) {
    // A message without a record is ignored.
    if (done.record == nullptr) return;
    // A record not in a file is shown too, as the current one.
    for (CSnapBar* bar : views_.SnapshotPanels()) {
        bar->RecordCompleted(done.record, done.recordNumber);
    }
    // Below zero the record belongs to no file, so it gets no list row and leaves the counter
    // alone.
    if (done.recordNumber < 0) return;
    const FileSnapshot file = session_.File();
    // While writing, commonRecord moves just past the completed record, so record 41 makes it 42.
    if (file.writing) views_.Bookkeeping().commonRecord = done.recordNumber + 1;
    const CompletedRecord& record = *done.record;
    // Only a record flagged as annotated and long enough for the fixed annotation block is
    // decoded.
    if (record.annotated != 0 && record.bytes.size() >= kAnnotationBytes) {
        // The extra annotation area is the file's annotationBytes held between 0 and the record's
        // size: 120 gives 120 in a 1000-byte record, and a negative value gives 0.
        const size_t area =
            std::min(record.bytes.size(), static_cast<size_t>(std::max(file.annotationBytes, 0)));
        const FileSummary::RecordRow row =
            FileSummary::RowOf(DecodeAnnotation(record.bytes.data()),
                               DecodeExtraAnnotations(record.bytes.data(), area));
        panels_.recordList->AddRecordRow(done.recordNumber, row.type, row.time, row.trigger,
                                         row.notes);
    } else {
        // Any other record gets a row with no type or trigger and NN as its time.
        panels_.recordList->AddRecordRow(done.recordNumber, std::nullopt, "NN", std::nullopt);
    }
}

void FileCommands::WaitForQueuedRecords() {
    // With nothing queued there is no box and no queueChanged.
    if (session_.QueuedRecords() == 0) return;
    // draining_ stays true while the box polls the session's queue count.
    draining_ = true;
    CRecordDrainDialog::WaitFor(&window_, [this] { return session_.QueuedRecords(); });
    draining_ = false;
    // queueChanged runs once the box is gone, as records have left the queue.
    hooks_.queueChanged();
}

}  // namespace ondrix
