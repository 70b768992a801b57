#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "qt/QtMailbox.h"
#include "recording/FrameMessage.h"
#include "session/AcquisitionSession.h"
#include "settings/WindowPlacementHook.h"
#include "shell/CommandStates.h"
#include "shell/CommandTable.h"
#include "shell/FrameEngineHost.h"
#include "shell/ViewBookkeeping.h"
#include "views/OrphanedViewThreads.h"

class QAction;
class QMdiArea;
class QRect;
class QSplitter;
class QTabWidget;
class QToolBar;
class QUrl;

namespace ondrix {

class AmplifierDriver;
class CHardwarePanel;
class CNoHardwarePanel;
class CStatusPanes;
class DesktopScreenSaverGuard;
class FreeSpaceSource;
class NewFileDialogs;
class LabelTable;
class ProgramSettings;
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
    void SetHardwarePanelEnabled(bool enabled);
    int DataOutputRate() const;
    int StatusOutputRate() const;
    std::string ChannelLabelOf(int position) const;
    bool IsHardwareGrid(const void* notifier) const;
    void OpenView(PanelKind kind);
    void RetryStop();
    // The recording pane from the file, the run and the disk's free space;
    // done after each record written, each command and once a second.
    void ShowRecording();

    // A view joins the frame: its panel becomes a tab, its trace window goes
    // into the view area. Returns its number.
    int AddView(const TraceEntry& trace, const PanelEntry& panel, QWidget* panelWindow,
                QWidget* traceWindow);
    void CloseAllViews();

    AcquisitionEngine& Engine() { return engine_; }
    AcquisitionControl& Control() { return control_; }
    BdfFile& File() { return file_; }
    ViewBookkeeping& Views() { return views_; }
    CHardwarePanel* HardwarePanel() const { return hardwarePanel_; }
    CNoHardwarePanel* NoHardwarePanel() const { return noHardwarePanel_; }
    CStatusPanes& StatusPanes() { return *statusPanes_; }
    QTabWidget& PanelTabs() { return *panelTabs_; }
    QToolBar& ToolBar() { return *toolBar_; }
    LabelTable* Labels() const { return labels_.get(); }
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
    void OnClose();
    void OnOpenConfiguration();
    void OnSaveConfigurationAs();
    void OnShowRecordingFolder();
    void OnExportBids();
    void OnExit();
    void OnToggleToolbar();
    void OnToggleStatusBar();
    void OnNewOscilloscope();
    void OnTile();
    void OnCascade();
    void OnDockAndCascadeAll();
    void OnGo();
    void OnTest();
    void OnPause();
    void OnWriteDisable();
    void OnManualWrite();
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
    void PlaceNewView(TraceMailbox* trace);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Tile or Cascade the views docked in the view area.
    void PlaceViews(bool cascade);
    void OnMessage(const FrameMessage& message);
    void OnCloseView(TraceMailbox* trace);
    void OnActivateView(bool fromPanel, TraceMailbox* trace);
    void ReinitHardwarePanel();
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
    std::string bidsRoot_;  // the dataset folder of the last export
    std::unique_ptr<QtUserPrompt> ownPrompt_;
    UserPrompt* prompt_ = nullptr;
    DesktopScreenSaverGuard* screenSaver_ = nullptr;
    AcquisitionSession session_;
    // The session's parts.
    AcquisitionEngine& engine_;
    AcquisitionControl& control_;
    BdfFile& file_;
    // Threads of closed views that were still busy; they use the engine's locks.
    OrphanedViewThreads orphans_;
    ViewBookkeeping views_;
    std::unique_ptr<LabelTable> labels_;
    std::unique_ptr<NewFileDialogs> ownDialogs_;
    NewFileDialogs* dialogs_ = nullptr;
    std::unique_ptr<FreeSpaceSource> ownFreeSpace_;
    const FreeSpaceSource* freeSpace_ = nullptr;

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
    QString helpPath_;
    // Thousandths of the view column the trace windows take; 0: not known yet.
    int viewSplit_ = 0;
    bool closingViews_ = false;
    // The waiting box is up: the window does not close meanwhile.
    bool draining_ = false;
    bool closed_ = false;
    bool created_ = false;
};

}  // namespace ondrix
