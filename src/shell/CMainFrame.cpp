/*
 * Main window that joins the acquisition session, the view area, the configuration and file
 * commands and the script control through hook lambdas, and drives them from menu and toolbar
 * actions and two timers. The constructor only builds members. Create must follow: it loads the
 * settings, builds the commands, panels and remote control, then starts the recording thread and
 * the timer, and places the window. Every command goes through RunCommand, which works out the
 * command states afresh from GatherInputs and runs only enabled handlers. Closing is staged in
 * closeEvent, and the destructor stops threads before the objects they use.
 */
#include "shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <string_view>
#include <variant>

#include "platform/FreeSpaceSource.h"
#include "platform/Overloaded.h"
#include "platform/UserPrompt.h"
#include "qt/DesktopScreenSaverGuard.h"
#include "recording/RecordingFileState.h"
#include "session/Amplifier.h"
#include "settings/LabelTable.h"
#include "shell/CFileInfoPanel.h"
#include "shell/CHardwarePanel.h"
#include "shell/CNoHardwarePanel.h"
#include "shell/CRecordList.h"
#include "shell/CStatusPanes.h"
#include "shell/CommandId.h"
#include "shell/HelpPages.h"
#include "shell/RemoteControl.h"
#include "shell/ShellTexts.h"
#include "shell/StarterConfiguration.h"
#include "shell/ToolbarIcon.h"
#include "widgets/ChannelGrid.h"
#include "widgets/ElectrodeNamesLoader.h"

namespace ondrix {

namespace {

// Delay before close is tried again while views are still closing.
constexpr int kCloseRetryMs = 100;
constexpr int kIdleRefreshMs = 100;
// The recording, stream and remote panes refresh once a second; command states and the queue count
// refresh every 100 ms.
constexpr int kRecordingPaneRefreshMs = 1000;
// Window placement show states.
constexpr uint32_t kShowMinimized = 2;
constexpr uint32_t kShowMaximized = 3;
constexpr uint32_t kShowNormal = 1;
// The first window takes most of the screen, centred.
constexpr double kFirstWindowShare = 0.85;

}  // namespace

// SessionPorts runs while session_ is being built and reads options_ and screenSaver_, so both
// must already hold their values then; the hook lambdas capture this and only run later.
CMainFrame::CMainFrame(ProgramSettings& settings, AmplifierDriver& driver, Parts parts,
                       Options options)
    : settings_(settings),
      driver_(driver),
      parts_(std::move(parts)),
      options_(std::move(options)),
      screenSaver_(new DesktopScreenSaverGuard(this)),
      session_(settings_, driver_, SessionPorts()),
      viewArea_(settings_, session_, controlPrompt_, labels_,
                ViewArea::Hooks{
                    .commandsChanged = [this] { UpdateCommandStates(); },
                    .closeFile = [this] { RunCommand(kCmdClose); },
                    .dataRate = [this] { return DataOutputRate(); },
                    .recordShown = [this](int64_t n) { recordList_->SelectRow(n - 1); },
                }),
      config_(*this, *this, settings_, session_,
              ConfigurationCommands::Asking{
                  .prompt = controlPrompt_,
                  .files = parts_.fileDialogs,
                  .colorChooser = parts_.colorChooser,
                  .labelFiles = parts_.labelFileDialog,
                  .sheetDialogs = parts_.sheetDialogs,
              },
              labels_, viewArea_,
              ConfigurationCommands::Hooks{
                  .colorsApplied = [this] { ColorSettingsChanged(); },
                  .refreshGrids = [this] { RefreshChannelGrids(); },
                  .remoteControlChanged = [this] { ApplyRemoteControl(); },
              }) {
    setObjectName("MainFrame");
}

CMainFrame::CMainFrame(ProgramSettings& settings, AmplifierDriver& driver, Parts parts)
    : CMainFrame(settings, driver, std::move(parts), Options{}) {}

AcquisitionSession::Ports CMainFrame::SessionPorts() {
    AcquisitionSession::Ports ports;
    ports.host = &host_;
    ports.enginePrompt = &controlPrompt_;
    ports.filePrompt = &controlPrompt_;
    ports.screenSaver = screenSaver_;
    ports.frameMailbox = &mailbox_;
    // By hand, starting the timer switches the session to manual ticks instead, which then move
    // only through RunCycle.
    if (options_.manualTicks) {
        ports.timerStarter = [this](int) { session_.EnableManualTicks(); };
    }
    return ports;
}

CMainFrame::~CMainFrame() {
    // Its threads end before anything they reach.
    remote_.reset();
    mailbox_.Detach();
    viewArea_.DetachMailbox();
    session_.StopTimer();
    viewArea_.CloseForGood();
    // The recording thread ends; the session then goes before its ports.
    session_.EndAcquisition();
}

void CMainFrame::Create() {
    // Numbers are read and shown one way whatever the environment's locale:
    // a point, no grouping, Latin digits, as the files hold them. The frame
    // was made before, so it takes the locale itself and hands it down.
    QLocale::setDefault(QLocale::c());
    setLocale(QLocale::c());
    // Packed with red in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    settings_.ButtonFaceColor = [] {
        const QColor face = QApplication::palette().color(QPalette::Button);
        return static_cast<uint32_t>(face.red() | (face.green() << 8) | (face.blue() << 16));
    }();
    // The path is resolved first because both the starter file and LoadSettings use ConfigPath.
    settings_.ResolveConfigPath(options_.makerAndName);
    // Nothing there yet: a first start, which begins from a working set-up.
    StarterConfiguration::WriteIfMissing(settings_.ConfigPath);
    settings_.LoadSettings();

    // UpdateCommandStates does nothing until the toolbar exists; the remote control comes after
    // the panels because its hooks use files_, which BuildPanels makes.
    BuildCommands();
    statusPanes_ = new CStatusPanes(*statusBar());
    BuildPanels();
    BuildRemoteControl();

    // Loaded once the panels exist, so the channel-state map and the labels reach a built grid;
    // the hardware panel then receives the labels.
    settings_.LoadProgramState(session_.ChannelStateMap(), labels_,
                               ProgramSettings::LabelLoad::AtStart);
    session_.UpdateShownStates();
    if (hardwarePanel_ != nullptr) hardwarePanel_->SetLabels(labels_.get());
    helpPath_ = HelpPages::IndexPath(QCoreApplication::applicationDirPath());

    session_.StartRecordingThread();
    // The timer starts only when a driver can open and the ticks are not run by hand.
    if (driver_.CanOpen() && !options_.manualTicks) {
        session_.StartTimer();
    }
    // A nonzero ProgLoad restores the saved placement; otherwise the window opens centred at 85 %
    // of the screen.
    if (settings_.ProgLoad != 0) {
        settings_.LoadWindowPlacement(*this);
    } else {
        ShowRestored();
    }
    auto* idle = new QTimer(this);
    // The remote control was built above, so remote_ is set whenever this timer fires.
    connect(idle, &QTimer::timeout, this, [this] {
        UpdateCommandStates();
        ShowQueuedRecords();
        // Scripts read the status as fresh as the window's buttons.
        remote_->Refresh();
    });
    idle->start(kIdleRefreshMs);
    auto* recordingPane = new QTimer(this);
    connect(recordingPane, &QTimer::timeout, this, [this] {
        ShowRecording();
        ShowStreams();
        ShowRemote();
    });
    recordingPane->start(kRecordingPaneRefreshMs);
    UpdateTitle();
    UpdateCommandStates();
    // Until this is set, closeEvent accepts at once without the close sequence.
    created_ = true;
    // Once the window is up: the marker streams the settings name (a query
    // they refuse is said in a box of its own), the control server, then
    // what the load changed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            session_.ApplyStreamSettings();
            // Listening before the notices' box: scripts are told the window
            // waits for its operator rather than finding nobody there.
            ApplyRemoteControl();
            config_.ShowLoadNotices();
        },
        Qt::QueuedConnection);
}

// ---- layout ---------------------------------------------------------------

void CMainFrame::BuildCommands() {
    // A menu is made the first time a command names it, so menus appear in the order of their
    // first command in Commands().
    std::map<std::string_view, QMenu*> menus;
    toolBar_ = addToolBar("Toolbar");
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    for (const CommandSpec& command : Commands()) {
        auto* action = new QAction(this);
        action->setObjectName(QString("command%1").arg(command.id));
        if (command.text != nullptr) action->setText(command.text);
        // An action is checkable when its command has tickedWhen; UpdateCommandStates sets the
        // tick.
        action->setCheckable(command.tickedWhen != nullptr);
        QList<QKeySequence> keys;
        for (const char* key : command.shortcuts) {
            if (key != nullptr) keys << QKeySequence(key);
        }
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QString::fromStdString(CommandTip(command)));
        if (command.icon != nullptr) action->setIcon(ToolbarIcon::For(command.icon));
        const int id = command.id;
        // Menu, toolbar and shortcut triggers all pass through RunCommand, so its enabled and
        // export checks hold for each.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        addAction(action);
        if (command.menu != nullptr) {
            QMenu*& menu = menus[command.menu];
            if (menu == nullptr) menu = menuBar()->addMenu(command.menu);
            if (command.separatorBefore) menu->addSeparator();
            menu->addAction(action);
        }
        if (command.toolbar) toolBar_->addAction(action);
        actions_[id] = action;
    }
}

void CMainFrame::BuildPanels() {
    mainSplitter_ = new QSplitter(Qt::Horizontal, this);
    panelTabs_ = new QTabWidget(mainSplitter_);
    panelTabs_->setObjectName("panelTabs");
    // With a driver that can open, the Hardware tab is shown; otherwise the No Hardware tab shows
    // the driver's USB write bound.
    if (driver_.CanOpen()) {
        hardwarePanel_ = new CHardwarePanel(session_.Hardware(), panelTabs_);
        // The loaded keys go into a copy of the model's settings, so ApplySettings clamps them as
        // it copies them back.
        HardwarePanelSettings loaded = hardwarePanel_->Model().Settings();
        settings_.LoadHardwarePanel(loaded);
        hardwarePanel_->ApplySettings(loaded);
        hardwarePanel_->Grid().UseColors(&settings_);
        hardwarePanel_->Grid().UseSelection(session_.ChannelStateMap().data());
        hardwarePanel_->Grid().SetValues(session_.ShownStates().data());
        panelTabs_->addTab(hardwarePanel_, ShellTexts::kHardwareTab);
        // Queued: the session hears of new counts after the panel's own handler has returned.
        connect(
            hardwarePanel_, &CHardwarePanel::ChannelCounts, this,
            [this](int pins, int extras) { session_.SetChannelCounts(pins, extras); },
            Qt::QueuedConnection);
        connect(
            hardwarePanel_, &CHardwarePanel::LayoutChanged, this,
            [this] { session_.RebuildChannelList(ListChange::Layout); }, Qt::QueuedConnection);
        ChannelGrid* grid = &hardwarePanel_->Grid();
        grid->SetNamesLoader(&config_.NamesLoader());
        // The grid shows the selection it just changed when it paints next.
        connect(grid, &ChannelGrid::Notify, this, [this] { session_.UpdateShownStates(); });
        connect(
            grid, &ChannelGrid::Notify, this,
            [this] { session_.RebuildChannelList(ListChange::HardwareGrid); },
            Qt::QueuedConnection);
        // Run again now that ChannelCounts is connected, so the session receives the first counts,
        // which the panel's constructor emitted before anyone listened.
        hardwarePanel_->SetMode(-1);
    } else {
        noHardwarePanel_ = new CNoHardwarePanel(driver_.UsbWriteBound(), panelTabs_);
        panelTabs_->addTab(noHardwarePanel_, ShellTexts::kNoHardwareTab);
    }
    // Null when there is no hardware panel.
    config_.AttachHardwarePanel(hardwarePanel_);

    // Tabs of their own only while a file is in use.
    fileInfo_ = new CFileInfoPanel(this);
    fileInfo_->Grid().UseColors(&settings_);
    // Hidden until FileCommands puts it into a tab.
    fileInfo_->hide();
    recordList_ = new CRecordList(this);
    recordList_->Grid().UseColors(&settings_);
    recordList_->hide();
    connect(recordList_, &CRecordList::RecordClicked, this, [this](int n) { GoToRecord(n); });
    files_ = std::make_unique<FileCommands>(
        *this, settings_, session_, parts_.fileDialogs, controlPrompt_, viewArea_,
        FileCommands::Panels{
            .tabs = panelTabs_,
            .hardware = hardwarePanel_,
            .fileInfo = fileInfo_,
            .recordList = recordList_,
        },
        FileCommands::Hooks{
            .commandsChanged = [this] { UpdateCommandStates(); },
            .titleChanged = [this] { UpdateTitle(); },
            .queueChanged = [this] { ShowQueuedRecords(); },
            .openSnapshotLater = [this] { RunLater(kCmdNewSnapshot); },
        });

    mainSplitter_->addWidget(panelTabs_);
    mainSplitter_->addWidget(viewArea_.Build(mainSplitter_));
    // Only the view area takes extra width when the window grows.
    mainSplitter_->setStretchFactor(1, 1);
    setCentralWidget(mainSplitter_);
    ResetSplitter();
}

void CMainFrame::ResetSplitter() {
    // The tabs take at least 300: a hint of 220 in a 1200-wide window gives 300 and 900; the right
    // side never goes below 1.
    const int left = std::max(panelTabs_->sizeHint().width(), 300);
    mainSplitter_->setSizes({left, std::max(width() - left, 1)});
}

int CMainFrame::ViewSplit() const {
    return const_cast<ViewArea&>(viewArea_).ViewSplit();
}

void CMainFrame::ApplyViewSplit(int thousandths) {
    viewArea_.ApplyViewSplit(thousandths);
}

void CMainFrame::UpdateTitle() {
    if (const FileSnapshot file = session_.File(); file.open) {
        setWindowTitle(QString(ShellTexts::kTitleWithFile).arg(QString::fromStdString(file.title)));
    } else {
        setWindowTitle(ShellTexts::kAppTitle);
    }
}

// ---- commands -------------------------------------------------------------

CommandInputs CMainFrame::GatherInputs() const {
    CommandInputs in;
    // The file flags come from RecordingFileState: open for any state but none, for writing when
    // empty or holding records, for review when reading.
    const uint32_t fileState = settings_.RecordingFileState;
    const FileSnapshot file = session_.File();
    in.hardwareBound = driver_.CanOpen();
    in.engine = session_.Engine();
    in.fileOpen = fileState != kFileStateNone;
    in.fileForWriting = fileState == kFileStateEmpty || fileState == kFileStateRecords;
    in.fileForReview = fileState == kFileStateReading;
    in.fileHasRecords = file.records > 0 || file.recordsFound > 0;
    in.viewOpen = !viewArea_.Bookkeeping().Empty();
    in.dataFolderExists =
        !settings_.Folder.empty() && QFileInfo(QString::fromStdString(settings_.Folder)).isDir();
    // isVisibleTo reports whether the bar would show, so the ticks stay right while the window
    // itself is hidden or minimised.
    in.toolbarVisible = toolBar_->isVisibleTo(const_cast<CMainFrame*>(this));
    in.statusBarVisible = statusBar()->isVisibleTo(const_cast<CMainFrame*>(this));
    return in;
}

void CMainFrame::UpdateCommandStates() {
    // Nothing to update before BuildCommands has run.
    if (toolBar_ == nullptr) return;
    states_ = ComputeCommandStates(GatherInputs());
    for (const auto& [id, state] : states_) {
        QAction* action = Action(id);
        if (action == nullptr) continue;
        action->setEnabled(state.enabled);
        if (action->isCheckable()) action->setChecked(state.checked);
    }
    // Acquisition may start or stop while the sheet is shown.
    config_.SetAcquisitionRunning(session_.Engine().running);
}

CommandState CMainFrame::StateOf(int id) const {
    const auto it = states_.find(id);
    return it == states_.end() ? CommandState{} : it->second;
}

QAction* CMainFrame::Action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

bool CMainFrame::RunCommand(int id) {
    const CommandSpec* command = FindCommand(id);
    // States are worked out again before the check, so a command is judged by now rather than by
    // the last idle tick.
    UpdateCommandStates();
    // Nothing changes the file while it is exported.
    if (command == nullptr || command->handler == nullptr || !StateOf(id).enabled ||
        files_ == nullptr || files_->Exporting()) {
        UpdateCommandStates();
        return false;
    }
    (this->*command->handler)();
    UpdateCommandStates();
    ShowRecording();
    ShowStreams();
    // Scripts hear of the operator's commands at once.
    if (remote_ != nullptr) remote_->Refresh();
    return true;
}

void CMainFrame::RunLater(int id) {
    // The command runs from the event loop after the current call returns, and passes the same
    // checks as any other.
    QMetaObject::invokeMethod(
        this, [this, id] { RunCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::OnExit() {
    // Queued, so the Exit command's RunCommand finishes before closeEvent runs.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainFrame::OnToggleToolbar() {
    toolBar_->setVisible(!toolBar_->isVisibleTo(this));
}

void CMainFrame::OnToggleStatusBar() {
    statusBar()->setVisible(!statusBar()->isVisibleTo(this));
}

void CMainFrame::RetryStop() {
    session_.RetryStop();
    UpdateCommandStates();
}

void CMainFrame::ShowQueuedRecords() {
    if (statusPanes_ != nullptr) statusPanes_->ShowQueuedRecords(session_.QueuedRecords());
}

void CMainFrame::ShowRecording() {
    if (statusPanes_ == nullptr) return;
    const RecordingProgress progress = session_.Progress(&parts_.freeSpace);
    // When the panes return true, a low-space warning box with the progress's text is shown.
    if (statusPanes_->ShowRecording(progress)) {
        controlPrompt_.Show(progress.LowSpaceText(), ShellTexts::kLowSpaceCaption,
                            PromptIcon::Warning);
    }
}

void CMainFrame::ShowStreams() {
    if (statusPanes_ == nullptr) return;
    statusPanes_->ShowStreams(session_.Streams(), session_.Engine().running);
}

void CMainFrame::ShowRemote() {
    if (statusPanes_ == nullptr || remote_ == nullptr) return;
    const RemoteControl::PaneTexts texts = remote_->Pane();
    statusPanes_->ShowRemote(texts.text, texts.tip);
}

void CMainFrame::ApplyRemoteControl() {
    // A failure is shown as a warning; the pane is refreshed either way.
    if (!remote_->Apply()) {
        controlPrompt_.Show(remote_->Error().toStdString(), ShellTexts::kAppTitle,
                            PromptIcon::Warning);
    }
    ShowRemote();
}

void CMainFrame::BuildRemoteControl() {
    remote_ = std::make_unique<RemoteControl>(
        session_, settings_, controlEvents_, controlPrompt_, parts_.freeSpace,
        RemoteControl::Hooks{
            .fileOpened = [this] { files_->ShowNewFile(); },
            .fileClosed = [this] { files_->ShowClosedFile(); },
            .commandsRan =
                [this] {
                    UpdateCommandStates();
                    UpdateTitle();
                    ShowRecording();
                    ShowStreams();
                    ShowRemote();
                },
            .busy = [this]() -> QString {
                if (files_->Exporting()) return ShellTexts::kRemoteExporting;
                // A dialog's own loop runs queued calls too: the operator's
                // answer must not meet a file a script changed meanwhile.
                if (files_->Draining() || QApplication::activeModalWidget() != nullptr) {
                    return ShellTexts::kRemoteBusy;
                }
                return {};
            },
            // By hand, nothing else completes the record a stop waits for.
            .stopWait = options_.manualTicks ? std::function<void(std::chrono::milliseconds)>(
                                                   [this](std::chrono::milliseconds) {
                                                       session_.RunCycle();
                                                       session_.WaitForBatches();
                                                   })
                                             : nullptr,
        },
        this);
}

void CMainFrame::OnShowRecordingFolder() {
    // Made absolute, so a relative folder setting still opens the right place.
    const QString folder = QFileInfo(QString::fromStdString(settings_.Folder)).absoluteFilePath();
    if (!parts_.openUrl(QUrl::fromLocalFile(folder))) {
        controlPrompt_.Show(QString(ShellTexts::kCantShowFolder).arg(folder).toStdString(),
                            ShellTexts::kAppTitle, PromptIcon::Warning);
    }
}

void CMainFrame::OnHelp() {
    // Ignored while the window is disabled.
    if (!isEnabled()) return;
    parts_.openUrl(QUrl::fromLocalFile(helpPath_));
}

void CMainFrame::OnAbout() {
    QMessageBox::about(this, ShellTexts::kAboutTitle, ShellTexts::kAboutText);
}

// ---- what the engine shows --------------------------------------------------

void CMainFrame::ShowMode(int modeNumber) {
    if (hardwarePanel_ != nullptr) hardwarePanel_->SetMode(modeNumber);
    // The status pane is told only whether the mode number is valid.
    statusPanes_->ShowMode(ModeFromNumber(modeNumber).Valid());
}

void CMainFrame::ShowFlags(int flags) {
    if (hardwarePanel_ != nullptr) hardwarePanel_->ShowFlags(flags);
    statusPanes_->ShowFlags(flags);
}

void CMainFrame::RefreshChannelGrids() {
    session_.UpdateShownStates();
    if (hardwarePanel_ != nullptr) hardwarePanel_->Grid().update();
}

void CMainFrame::ColorSettingsChanged() {
    viewArea_.ColorsChanged();
    RefreshChannelGrids();
}

void CMainFrame::SetHardwarePanelEnabled(bool enabled) {
    if (hardwarePanel_ != nullptr) hardwarePanel_->setEnabled(enabled);
}

int CMainFrame::DataOutputRate() const {
    // 0 without a hardware panel.
    return hardwarePanel_ != nullptr ? hardwarePanel_->DataRate() : 0;
}

// ---- messages and closing --------------------------------------------------

void CMainFrame::OnMessage(const FrameMessage& message) {
    std::visit(
        Overloaded{
            [this](const msg::RecordDone& m) {
                files_->RecordDone(m);
                UpdateCommandStates();
                ShowQueuedRecords();
                ShowRecording();
            },
        },
        message);
}

bool CMainFrame::OpenFile(const std::string& path) {
    // False until BuildPanels has made files_.
    return files_ != nullptr && files_->OpenFile(path);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Before Create has finished, or once closed_ has been set by the end of acquisition, the
    // close goes through with no questions.
    if (!created_ || closed_) {
        event->accept();
        return;
    }
    // Ignored without a word while records are drained or a file is exported.
    if (files_->Draining() || files_->Exporting()) {
        event->ignore();
        return;
    }
    if (session_.Engine().running) {
        controlPrompt_.Show(ShellTexts::kCantCloseRunning, "", PromptIcon::None);
        event->ignore();
        return;
    }
    // With records still on their way to the disk, this question stands for
    // the one about closing the file: Yes closes it once they are written.
    if (const int64_t queued = session_.QueuedRecords(); queued > 0) {
        // Three queued records, for example, give kExitWhileWriting with 3 filled in.
        const QString question = queued == 1 ? QString(ShellTexts::kExitWhileWritingOne)
                                             : QString(ShellTexts::kExitWhileWriting).arg(queued);
        if (controlPrompt_.Ask(question.toStdString(), ShellTexts::kAppTitle, PromptButtons::YesNo,
                               PromptIcon::Question) != PromptAnswer::Yes) {
            event->ignore();
            return;
        }
        // Waits for the queued records to be written before the file is closed below.
        files_->WaitForQueuedRecords();
    } else if (session_.File().open && !session_.ConfirmCloseAtExit(controlPrompt_)) {
        event->ignore();
        return;
    }
    if (session_.File().open) {
        session_.CloseFile();
        UpdateTitle();
    }
    // While views remain open, all of them are closed and close is tried again 100 ms later; each
    // retry runs every step again, but with the file already closed those steps pass.
    if (!viewArea_.Bookkeeping().Empty()) {
        viewArea_.CloseAllViews();
        QTimer::singleShot(kCloseRetryMs, this, [this] { close(); });
        event->ignore();
        return;
    }
    // Scripts are refused from here on.
    remote_->Stop();
    // Settings are saved once acquisition has ended; closed_ is set there so that any later close
    // is accepted at once.
    session_.EndAcquisition([this] {
        const ProgramSettings::SaveReport report = SaveSettingsNow();
        if (!report.Saved()) controlPrompt_.Show(report.text, report.caption, report.icon);
        closed_ = true;
    });
    config_.DestroySettingsSheet();
    event->accept();
}

// ---- placement --------------------------------------------------------------

void CMainFrame::ApplyPlacement(const WindowPlacement& placement) {
    // The placement's right and bottom lie one past the window, while QRect's corners are
    // inclusive: left 100 and right 900 give a width of 800.
    const QRect rect(QPoint(placement.left, placement.top),
                     QPoint(placement.right - 1, placement.bottom - 1));
    // An invalid rectangle falls back to the first-start geometry on the primary screen.
    if (rect.isValid()) {
        setGeometry(rect);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(FirstGeometry(screen->availableGeometry()));
    }
    // Any show state other than maximised or minimised shows the window normally.
    if (placement.showCmd == kShowMaximized) {
        showMaximized();
    } else if (placement.showCmd == kShowMinimized) {
        showMinimized();
    } else {
        showNormal();
    }
}

void CMainFrame::ShowRestored() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(FirstGeometry(screen->availableGeometry()));
    }
    showNormal();
}

QRect CMainFrame::FirstGeometry(const QRect& available) {
    // An available area of 1920 × 1040 gives 1632 × 884, centred on it.
    const QSize size(static_cast<int>(available.width() * kFirstWindowShare),
                     static_cast<int>(available.height() * kFirstWindowShare));
    QRect rect(QPoint(), size);
    rect.moveCenter(available.center());
    return rect;
}

WindowPlacement CMainFrame::CurrentPlacement() const {
    WindowPlacement placement;
    // When maximised or minimised, the normal geometry is saved, so the window restores to its
    // earlier size.
    const QRect rect = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.showCmd = isMaximized()   ? kShowMaximized
                        : isMinimized() ? kShowMinimized
                                        : kShowNormal;
    placement.left = rect.left();
    placement.top = rect.top();
    // Plus 1 matches the minus 1 in ApplyPlacement, so saving and then applying keeps the same
    // rectangle.
    placement.right = rect.right() + 1;
    placement.bottom = rect.bottom() + 1;
    return placement;
}

}  // namespace ondrix
