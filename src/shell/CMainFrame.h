#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "control/ControlEvents.h"
#include "control/ControlPrompt.h"
#include "qt/QtMailbox.h"
#include "recording/FrameMessage.h"
#include "session/AcquisitionSession.h"
#include "settings/ProgramSettings.h"
#include "settings/WindowPlacementHook.h"
#include "shell/CommandStates.h"
#include "shell/CommandTable.h"
#include "shell/ConfigurationCommands.h"
#include "shell/FileCommands.h"
#include "shell/FrameEngineHost.h"
#include "shell/ViewArea.h"

class QAction;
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
class CNoHardwarePanel;
class CStatusPanes;
class ColorChooser;
class DesktopScreenSaverGuard;
class FreeSpaceSource;
class LabelFileDialog;
class LabelTable;
class NewFileDialogs;
class RemoteControl;
class UserPrompt;

// The one top-level window: menu, toolbar and status bar, the panel tabs on
// the left, the view area on the right. Owns the acquisition session (engine,
// control, recording file), routes every command to the part that does it
// (the view area, the file and the configuration commands) and keeps the
// command states current.
class CMainFrame : public QMainWindow, public WindowPlacementHook {
    Q_OBJECT

  public:
    // What the window asks and looks through: the program builds the real
    // ones, a test its stand-ins. None is owned; each outlives the window.
    struct Parts {
        // Questions and messages.
        UserPrompt& prompt;
        // The description, folder, open and save dialogs of the File menu.
        NewFileDialogs& fileDialogs;
        // The colour dialog of the settings pages.
        ColorChooser& colorChooser;
        // The open dialog of Load Electrode Names.
        LabelFileDialog& labelFileDialog;
        // The free space of the recording's disk.
        const FreeSpaceSource& freeSpace;
        // Hands a page or folder to the desktop's program for it.
        std::function<bool(const QUrl&)> openUrl;
        // The prompt and folder browser over the settings sheet; empty: the
        // sheet asks through `prompt` and `fileDialogs`.
        SheetDialogsFactory sheetDialogs;
    };
    struct Options {
        // "Velk\\Ondx": where the configuration path is remembered.
        std::string makerAndName = "Velk\\Ondx";
        // Cycles are ticked by hand (tests): no acquisition timer is started.
        bool manualTicks = false;
    };

    CMainFrame(ProgramSettings& settings, AmplifierDriver& driver, Parts parts, Options options);
    CMainFrame(ProgramSettings& settings, AmplifierDriver& driver, Parts parts);
    ~CMainFrame() override;

    // Window creation: locks and ring (in the engine), settings, bars,
    // panels, program state, recording thread, acquisition timer, placement.
    void Create();

    // Runs a command as the menu would; false when it is disabled.
    bool RunCommand(int id);
    void SaveConfigurationTo(const std::string& path) { config_.SaveConfigurationTo(path); }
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
    void OpenView(ViewKind kind) { viewArea_.OpenView(kind); }
    void RetryStop();
    // The recording pane from the file, the run and the disk's free space;
    // done after each record written, each command and once a second.
    void ShowRecording();
    // The live streams' panes from the session; after each command and once
    // a second.
    void ShowStreams();
    // The remote control pane; after scripts' commands and once a second.
    void ShowRemote();
    // Starts, restarts or stops the control server as the settings say; a
    // server that cannot start says why in a message.
    void ApplyRemoteControl();

    // File Open with the path chosen (see FileCommands::OpenFile).
    bool OpenFile(const std::string& path);
    // WM_USER+32: record n (1-based) in the list and the snapshot views.
    void GoToRecord(int64_t n) { viewArea_.GoToRecord(n); }
    // The snapshot views' control panels, in list order.
    std::vector<CSnapBar*> SnapshotPanels() const { return viewArea_.SnapshotPanels(); }

    AcquisitionSession& Session() { return session_; }
    ViewBookkeeping& Views() { return viewArea_.Bookkeeping(); }
    ViewArea& Area() { return viewArea_; }
    FileCommands& Files() { return *files_; }
    RemoteControl& Remote() { return *remote_; }
    ConfigurationCommands& Configuration() { return config_; }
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
    SettingsSheet* Sheet() const { return config_.Sheet(); }
    // "Save Program settings Now": the save made at exit, at once.
    ProgramSettings::SaveReport SaveSettingsNow() { return config_.SaveSettingsNow(); }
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
    void BuildRemoteControl();

    // Command handlers, run by RunCommand while their command is enabled.
    void OnNew() { files_->New(); }
    void OnOpen() { files_->Open(); }
    void OnClose() { files_->Close(); }
    void OnMatlabExport() { files_->MatlabExport(); }
    void OnExportBids() { files_->ExportBids(); }
    void OnOpenConfiguration() { config_.OpenConfiguration(); }
    void OnSaveConfigurationAs() { config_.SaveConfigurationAs(); }
    void OnSettings() { config_.ShowSettings(session_.Engine().running); }
    void OnLoadElectrodeNames() { config_.LoadElectrodeNames(); }
    void OnNewOscilloscope() { viewArea_.OpenView(ViewKind::Oscilloscope); }
    void OnNewSnapshot() { viewArea_.OpenView(ViewKind::Snapshot); }
    void OnTile() { viewArea_.PlaceViews(false); }
    void OnCascade() { viewArea_.PlaceViews(true); }
    void OnDockAndCascadeAll() { viewArea_.DockAndCascadeAll(); }
    void OnShowRecordingFolder();
    void OnExit();
    void OnToggleToolbar();
    void OnToggleStatusBar();
    void OnGo() { session_.Go(); }
    void OnTest() { session_.Test(); }
    void OnPause() { session_.Pause(); }
    void OnWriteDisable() { session_.ToggleWriteDisabled(); }
    void OnManualWrite() { session_.ManualWrite(); }
    void OnHelp();
    void OnAbout();
    void ResetSplitter();

    void OnMessage(const FrameMessage& message);
    void UpdateTitle();
    void ShowQueuedRecords();
    // A command runs once the one running now is over.
    void RunLater(int id);
    CommandInputs GatherInputs() const;
    AcquisitionSession::Ports SessionPorts();

    ProgramSettings& settings_;
    AmplifierDriver& driver_;
    Parts parts_;
    Options options_;
    // Every message and question of the window passes through it: the
    // control server's listeners hear the messages, and a script's command
    // answers its own questions.
    ControlEvents controlEvents_;
    ControlPrompt controlPrompt_{parts_.prompt, controlEvents_,
                                 ControlPrompt::Showing::NotWhileAnswering};
    // The session's ports come first, so that they outlive it.
    FrameEngineHost host_{*this};
    QtMailbox<FrameMessage> mailbox_{this, [this](const FrameMessage& m) { OnMessage(m); }};
    DesktopScreenSaverGuard* screenSaver_ = nullptr;
    AcquisitionSession session_;
    std::unique_ptr<LabelTable> labels_;
    ViewArea viewArea_;
    ConfigurationCommands config_;
    // Made with the panels it fills.
    std::unique_ptr<FileCommands> files_;
    // Made after the file commands it shows scripts' files through.
    std::unique_ptr<RemoteControl> remote_;

    std::map<int, QAction*> actions_;
    std::map<int, CommandState> states_;
    QToolBar* toolBar_ = nullptr;
    CStatusPanes* statusPanes_ = nullptr;
    QSplitter* mainSplitter_ = nullptr;
    QTabWidget* panelTabs_ = nullptr;
    CHardwarePanel* hardwarePanel_ = nullptr;
    CNoHardwarePanel* noHardwarePanel_ = nullptr;
    CFileInfoPanel* fileInfo_ = nullptr;
    CRecordList* recordList_ = nullptr;
    QString helpPath_;
    bool closed_ = false;
    bool created_ = false;
};

}  // namespace ondrix
