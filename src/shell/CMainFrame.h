#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "exports/MatlabExport.h"
#include "qt/QtMailbox.h"
#include "recording/FrameMessage.h"
#include "session/AcquisitionSession.h"
#include "settings/ProgramSettings.h"
#include "settings/WindowPlacementHook.h"
#include "shell/CommandStates.h"
#include "shell/CommandTable.h"
#include "shell/FrameEngineHost.h"
#include "shell/SettingsSheet.h"
#include "shell/ViewBookkeeping.h"
#include "views/OrphanedViewThreads.h"
#include "views/ViewContext.h"
#include "widgets/QtColorChooser.h"

class QAction;
class QMdiArea;
class QRect;
class QSplitter;
class QTabWidget;
class QToolBar;
class QUrl;

namespace ondrix {

class AmplifierDriver;
class CFileInfoPanel;
class CHardwarePanel;
class CRecordList;
class CSnapBar;
class CViewBar;
class ColorChooser;
class CNoHardwarePanel;
class CStatusPanes;
class DesktopScreenSaverGuard;
class ElectrodeNamesLoader;
class FreeSpaceSource;
class NewFileDialogs;
class LabelFileDialog;
class LabelTable;
class ProgramSettings;
class QtFileDialogs;
class QtUserPrompt;
class UserPrompt;

// The one top-level window: menu, toolbar and status bar, the panel tabs on
// the left, the view area on the right. Owns the acquisition session (engine,
// control, recording file) and the view bookkeeping, routes every command and
// keeps the command states current.
class CMainFrame : public QMainWindow, public WindowPlacementHook {
    Q_OBJECT

  public:
    struct Options {
        // "Velk\\Ondx": where the configuration path is remembered.
        std::string makerAndName = "Velk\\Ondx";
        // Questions and messages; null: message boxes.
        UserPrompt* prompt = nullptr;
        // The description, folder and save dialogs of New; null: the real ones.
        NewFileDialogs* fileDialogs = nullptr;
        // The colour dialog of the settings pages; null: the real one.
        ColorChooser* colorChooser = nullptr;
        // The open dialog of Load Electrode Names; null: the real one.
        LabelFileDialog* labelFileDialog = nullptr;
        // Cycles are ticked by hand (tests): no acquisition timer is started.
        bool manualTicks = false;
        // Hands a page or folder to the desktop's program for it; null: the
        // desktop services. Tests look at what would open instead.
        std::function<bool(const QUrl&)> openUrl;
        // The free space of the recording's disk; null: the system's.
        const FreeSpaceSource* freeSpace = nullptr;
    };

    CMainFrame(ProgramSettings& settings, AmplifierDriver& driver, Options options);
    ~CMainFrame() override;

    // Window creation: locks and ring (in the engine), settings, bars,
    // panels, program state, recording thread, acquisition timer, placement.
    void Create();

    // Runs a command as the menu would; false when it is disabled.
    bool RunCommand(int id);
    // Save Configuration As once its dialog has chosen the path.
    void SaveConfigurationTo(const std::string& path);
    void UpdateCommandStates();
    CommandState StateOf(int id) const;
    QAction* Action(int id) const;

    // What the engine's host forwards (user-interface thread).
    void ShowMode(int modeNumber);
    void ShowFlags(int flags);
    void RefreshChannelGrids();
    // Colour settings were applied: every view draws with them from its next
    // block and the channel grids repaint.
    void ColorSettingsChanged();
    void SetHardwarePanelEnabled(bool enabled);
    int DataOutputRate() const;
    void OpenView(ViewKind kind);
    void RetryStop();
    // The recording pane from the file, the run and the disk's free space;
    // done after each record written, each command and once a second.
    void ShowRecording();

    // A view joins the frame: its panel becomes a tab, its trace window goes
    // into the view area. Returns its number.
    int AddView(ViewId id, ViewKind kind, std::shared_ptr<ViewSubscriber> subscriber,
                CViewBar* panel, CTraceWnd* traceWindow);
    void CloseAllViews();

    // File Open with the path chosen: closes every view, opens the file for
    // review, shows it in the panels and opens a snapshot view. False when
    // it is not opened (a file is open, acquisition runs, or the reader
    // refused it and said why).
    bool OpenFile(const std::string& path);
    // Writes the open file to a Matlab file off the window thread, showing
    // the progress; Cancel removes what was written. Messages are shown
    // once it is over.
    MatlabExportResult ExportToMatlab(const std::string& path);
    // WM_USER+32: record n (1-based) in the list and the snapshot views.
    void GoToRecord(int64_t n);
    // The snapshot views' control panels, in list order.
    std::vector<CSnapBar*> SnapshotPanels() const;

    AcquisitionSession& Session() { return session_; }
    ViewBookkeeping& Views() { return views_; }
    CHardwarePanel* HardwarePanel() const { return hardwarePanel_; }
    CNoHardwarePanel* NoHardwarePanel() const { return noHardwarePanel_; }
    CStatusPanes& StatusPanes() { return *statusPanes_; }
    QTabWidget& PanelTabs() { return *panelTabs_; }
    CFileInfoPanel& FileInfo() { return *fileInfo_; }
    CRecordList& RecordList() { return *recordList_; }
    QToolBar& ToolBar() { return *toolBar_; }
    LabelTable* Labels() const { return labels_.get(); }
    // Null until the first Settings command, and again after Open
    // Configuration.
    SettingsSheet* Sheet() const { return sheet_.get(); }
    // "Save Program settings Now": the save made at exit, at once.
    ProgramSettings::SaveReport SaveSettingsNow();
    // True once the window has been let go by the close rules.
    bool Closed() const { return closed_; }

    // WindowPlacementHook.
    void ApplyPlacement(const WindowPlacement& placement) override;
    void ShowRestored() override;
    WindowPlacement CurrentPlacement() const override;
    int ViewSplit() const override;
    void ApplyViewSplit(int thousandths) override;

    // Where the window first opens on a screen of this available geometry.
    static QRect FirstGeometry(const QRect& available);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The command table names the handlers below.
    friend std::span<const CommandSpec> Commands();

    void BuildCommands();
    void BuildPanels();

    // Command handlers, run by RunCommand while their command is enabled.
    void OnNew();
    void OnOpen();
    void OnClose();
    void OnOpenConfiguration();
    void OnSaveConfigurationAs();
    void OnShowRecordingFolder();
    void OnExportBids();
    void OnExit();
    void OnSettings();
    // The sheet's pages in tab order; a page is added here.
    std::vector<SettingsSheet::PageFactory> SettingsPages();
    template <typename Page>
    SettingsPage* ColorPage();
    void DestroySettingsSheet();
    void OnToggleToolbar();
    void OnToggleStatusBar();
    void OnNewOscilloscope();
    void OnNewSnapshot();
    void OnMatlabExport();
    void OpenSnapshotView();
    ViewContext MakeViewContext(ViewKind kind, ViewId id);
    void OnTile();
    void OnCascade();
    void OnDockAndCascadeAll();
    void OnGo();
    void OnTest();
    void OnPause();
    void OnWriteDisable();
    void OnManualWrite();
    void OnLoadElectrodeNames();
    void OnHelp();
    void OnAbout();
    void ResetSplitter();
    // The control panels' tabs come up below the trace windows at the
    // remembered split, else with at most a third of the height.
    void ShowViewTabs();
    void RememberViewSplit();
    // The tab page holding a control panel; null when it has none.
    QWidget* TabPageOf(QWidget* panel) const;
    // A view just opened in the view area joins the others tiled; alone it
    // fills the area.
    void PlaceNewView(ViewId id);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tile or Cascade the views docked in the view area.
    void PlaceViews(bool cascade);
    void OnMessage(const FrameMessage& message);
    void OnViewEvent(const ViewEvent& event);
    // `force`: closes also the first snapshot view of an open file.
    void OnCloseView(ViewId id, bool force = false);
    void OnActivateView(bool fromPanel, ViewId id);
    void ReinitHardwarePanel();
    // The "File Info" and "List" tabs, shown or taken away.
    void ShowFileTabs(bool fileInfo, bool list);
    // Closes every view at once, the first snapshot view included.
    void CloseAllViewsNow();
    // A record the recording thread completed: its row in the list.
    void OnRecordDone(const msg::RecordDone& done);
    // New labels: the hardware grid, the live views' grids and traces, and
    // the channel list show them.
    void ShowNewLabels();
    // One box listing what the last loads changed in the configuration.
    void ShowLoadNotices();
    void UpdateTitle();
    // The waiting box until every record queued for the disk is written.
    void WaitForQueuedRecords();
    void ShowQueuedRecords();
    CommandInputs GatherInputs() const;
    UserPrompt& Prompt() const { return *prompt_; }
    AcquisitionSession::Ports SessionPorts();

    ProgramSettings& settings_;
    AmplifierDriver& driver_;
    Options options_;
    // The session's ports come first, so that they outlive it.
    FrameEngineHost host_{*this};
    QtMailbox<FrameMessage> mailbox_{this, [this](const FrameMessage& m) { OnMessage(m); }};
    QtMailbox<ViewEvent> viewMailbox_{this, [this](const ViewEvent& e) { OnViewEvent(e); }};
    std::string bidsRoot_;  // the dataset folder of the last export
    std::unique_ptr<QtUserPrompt> ownPrompt_;
    UserPrompt* prompt_ = nullptr;
    DesktopScreenSaverGuard* screenSaver_ = nullptr;
    AcquisitionSession session_;
    // Threads of closed views that were still busy; they use the engine's locks.
    OrphanedViewThreads orphans_;
    ViewBookkeeping views_;
    std::unique_ptr<LabelTable> labels_;
    std::unique_ptr<LabelFileDialog> ownLabelFiles_;
    std::unique_ptr<ElectrodeNamesLoader> namesLoader_;
    std::unique_ptr<NewFileDialogs> ownDialogs_;
    NewFileDialogs* dialogs_ = nullptr;
    std::unique_ptr<FreeSpaceSource> ownFreeSpace_;
    const FreeSpaceSource* freeSpace_ = nullptr;

    // The sheet asks and browses through these, so that its boxes and the
    // folder browser open over it rather than over the disabled frame.
    UserPrompt* sheetPrompt_ = nullptr;  // the sheet's child when the frame owns it
    std::unique_ptr<QtFileDialogs> sheetDialogs_;
    // One chooser for every page: its custom colours last the whole run.
    QtColorChooser colorChooser_;
    std::unique_ptr<SettingsSheet> sheet_;

    std::map<int, QAction*> actions_;
    std::map<int, CommandState> states_;
    QToolBar* toolBar_ = nullptr;
    CStatusPanes* statusPanes_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QSplitter* viewSplitter_ = nullptr;
    QTabWidget* panelTabs_ = nullptr;
    QTabWidget* viewTabs_ = nullptr;
    QMdiArea* viewArea_ = nullptr;
    CHardwarePanel* hardwarePanel_ = nullptr;
    CNoHardwarePanel* noHardwarePanel_ = nullptr;
    CFileInfoPanel* fileInfo_ = nullptr;
    CRecordList* recordList_ = nullptr;
    QString helpPath_;
    // Thousandths of the view column the trace windows take; 0: not known yet.
    int viewSplit_ = 0;
    bool closingViews_ = false;
    // The waiting box is up: the window does not close meanwhile.
    bool draining_ = false;
    // A Matlab export reads the file.
    bool exporting_ = false;
    bool closed_ = false;
    bool created_ = false;
};

}  // namespace ondrix
