#include "shell/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <new>
#include <string_view>
#include <thread>
#include <variant>

#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "exports/MatlabExport.h"
#include "platform/CollectingPrompt.h"
#include "platform/FileTime.h"
#include "platform/Overloaded.h"
#include "platform/StatvfsFreeSpace.h"
#include "platform/UserPrompt.h"
#include "qt/DesktopScreenSaverGuard.h"
#include "qt/QtUserPrompt.h"
#include "recording/RecordingFileState.h"
#include "session/Amplifier.h"
#include "session/ViewRegistry.h"
#include "settings/ElectrodeNames.h"
#include "settings/LabelTable.h"
#include "settings/ProgramSettings.h"
#include "shell/AcquisitionPage.h"
#include "shell/CBidsExportDialog.h"
#include "shell/CFileInfoPanel.h"
#include "shell/CHardwarePanel.h"
#include "shell/CNoHardwarePanel.h"
#include "shell/CRecordDrainDialog.h"
#include "shell/CRecordList.h"
#include "shell/CStatusPanes.h"
#include "shell/ColorPageTexts.h"
#include "shell/ColorsPage.h"
#include "shell/CommandId.h"
#include "shell/CommandTable.h"
#include "shell/GeneralPage.h"
#include "shell/HelpPages.h"
#include "shell/OffsetsPage.h"
#include "shell/QtFileDialogs.h"
#include "shell/RecordListModel.h"
#include "shell/SettingsTexts.h"
#include "shell/ShellTexts.h"
#include "shell/StarterConfiguration.h"
#include "shell/ToolbarIcon.h"
#include "shell/TriggerViewPage.h"
#include "views/COscBar.h"
#include "views/CSnapBar.h"
#include "views/CTraceWnd.h"
#include "views/ViewBarSubscriber.h"
#include "widgets/ChannelGrid.h"
#include "widgets/ElectrodeNamesLoader.h"
#include "widgets/QtLabelFileDialog.h"

namespace ondrix {

namespace {

constexpr int kCloseAllLastDelayMs = 300;
constexpr int kCloseRetryMs = 100;
constexpr int kIdleRefreshMs = 100;
constexpr int kExportPollMs = 50;

// What a job run off the window thread says when it ends in an exception.
std::string WorkerFailureText(const std::exception_ptr& failure) {
    std::string why;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        why = ShellTexts::kNoMemory;
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = ShellTexts::kUnknownFailure;
    }
    return QString(ShellTexts::kJobStopped).arg(QString::fromStdString(why)).toStdString();
}
constexpr int kRecordingPaneRefreshMs = 1000;
// Window placement show states.
constexpr uint32_t kShowMinimized = 2;
constexpr uint32_t kShowMaximized = 3;
constexpr uint32_t kShowNormal = 1;
// The first window takes most of the screen, centred.
constexpr double kFirstWindowShare = 0.85;
constexpr int kSplitScale = ProgramSettings::kViewSplitMax;

}  // namespace

CMainFrame::CMainFrame(ProgramSettings& settings, AmplifierDriver& driver, Options options)
    : settings_(settings),
      driver_(driver),
      options_(std::move(options)),
      ownPrompt_(options_.prompt != nullptr ? nullptr : std::make_unique<QtUserPrompt>(this)),
      prompt_(options_.prompt != nullptr ? options_.prompt : ownPrompt_.get()),
      screenSaver_(new DesktopScreenSaverGuard(this)),
      session_(settings_, driver_, SessionPorts()),
      views_(session_.Views(), session_.ViewListLock()) {
    setObjectName("MainFrame");
    if (options_.fileDialogs != nullptr) {
        dialogs_ = options_.fileDialogs;
    } else {
        ownDialogs_ = std::make_unique<QtFileDialogs>(this, settings_, *prompt_);
        dialogs_ = ownDialogs_.get();
    }
    LabelFileDialog* labelFiles = options_.labelFileDialog;
    if (labelFiles == nullptr) {
        ownLabelFiles_ = std::make_unique<QtLabelFileDialog>();
        labelFiles = ownLabelFiles_.get();
    }
    namesLoader_ = std::make_unique<ElectrodeNamesLoader>(*labelFiles, *prompt_, labels_,
                                                          [this] { ShowNewLabels(); });
    if (options_.freeSpace != nullptr) {
        freeSpace_ = options_.freeSpace;
    } else {
        ownFreeSpace_ = std::make_unique<StatvfsFreeSpace>();
        freeSpace_ = ownFreeSpace_.get();
    }
    if (!options_.openUrl) {
        options_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
}

AcquisitionSession::Ports CMainFrame::SessionPorts() {
    AcquisitionSession::Ports ports;
    ports.host = &host_;
    ports.enginePrompt = prompt_;
    ports.filePrompt = prompt_;
    ports.screenSaver = screenSaver_;
    ports.frameMailbox = &mailbox_;
    if (options_.manualTicks) {
        ports.timerStarter = [this](int) { session_.EnableManualTicks(); };
    }
    return ports;
}

CMainFrame::~CMainFrame() {
    mailbox_.Detach();
    viewMailbox_.Detach();
    session_.StopTimer();
    // Views still open go now, not as child widgets after the engine is gone;
    // the tabs also hold closed panels whose deletion is still pending.
    for (const ViewId id : views_.IdsToClose()) views_.Close(id, false, false);
    delete viewTabs_;
    viewTabs_ = nullptr;
    // Their threads read the channel list under the data lock.
    orphans_.JoinAll();
    // The recording thread ends; the session then goes before its ports.
    session_.EndAcquisition();
}

void CMainFrame::Create() {
    // Numbers are read and shown one way whatever the environment's locale:
    // a point, no grouping, Latin digits, as the files hold them. The frame
    // was made before, so it takes the locale itself and hands it down.
    QLocale::setDefault(QLocale::c());
    setLocale(QLocale::c());
    settings_.ButtonFaceColor = [] {
        const QColor face = QApplication::palette().color(QPalette::Button);
        return static_cast<uint32_t>(face.red() | (face.green() << 8) | (face.blue() << 16));
    }();
    settings_.ResolveConfigPath(options_.makerAndName);
    // Nothing there yet: a first start, which begins from a working set-up.
    StarterConfiguration::WriteIfMissing(settings_.ConfigPath);
    settings_.LoadSettings();

    BuildCommands();
    statusPanes_ = new CStatusPanes(*statusBar());
    BuildPanels();

    settings_.LoadProgramState(session_.ChannelStateMap(), labels_,
                               ProgramSettings::LabelLoad::AtStart);
    session_.UpdateShownStates();
    if (hardwarePanel_ != nullptr) hardwarePanel_->SetLabels(labels_.get());
    helpPath_ = HelpPages::IndexPath(QCoreApplication::applicationDirPath());

    session_.StartRecordingThread();
    if (driver_.CanOpen() && !options_.manualTicks) {
        session_.StartTimer();
    }
    if (settings_.ProgLoad != 0) {
        settings_.LoadWindowPlacement(*this);
    } else {
        ShowRestored();
    }
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        UpdateCommandStates();
        ShowQueuedRecords();
    });
    idle->start(kIdleRefreshMs);
    auto* recordingPane = new QTimer(this);
    connect(recordingPane, &QTimer::timeout, this, [this] { ShowRecording(); });
    recordingPane->start(kRecordingPaneRefreshMs);
    UpdateTitle();
    UpdateCommandStates();
    created_ = true;
    // Once the window is up.
    QMetaObject::invokeMethod(
        this, [this] { ShowLoadNotices(); }, Qt::QueuedConnection);
}

// ---- layout ---------------------------------------------------------------

void CMainFrame::BuildCommands() {
    std::map<std::string_view, QMenu*> menus;
    toolBar_ = addToolBar("Toolbar");
    toolBar_->setObjectName("toolBar");
    toolBar_->setMovable(false);
    for (const CommandSpec& command : Commands()) {
        auto* action = new QAction(this);
        action->setObjectName(QString("command%1").arg(command.id));
        if (command.text != nullptr) action->setText(command.text);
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
    if (driver_.CanOpen()) {
        hardwarePanel_ = new CHardwarePanel(session_.Hardware(), panelTabs_);
        HardwarePanelSettings loaded = hardwarePanel_->Model().Settings();
        settings_.LoadHardwarePanel(loaded);
        hardwarePanel_->ApplySettings(loaded);
        hardwarePanel_->Grid().UseSelection(session_.ChannelStateMap().data());
        hardwarePanel_->Grid().SetValues(session_.ShownStates().data());
        panelTabs_->addTab(hardwarePanel_, ShellTexts::kHardwareTab);
        connect(
            hardwarePanel_, &CHardwarePanel::ChannelCounts, this,
            [this](int pins, int extras) { session_.SetChannelCounts(pins, extras); },
            Qt::QueuedConnection);
        connect(
            hardwarePanel_, &CHardwarePanel::LayoutChanged, this,
            [this] { session_.RebuildChannelList(ListChange::Layout); }, Qt::QueuedConnection);
        ChannelGrid* grid = &hardwarePanel_->Grid();
        grid->SetNamesLoader(namesLoader_.get());
        // The grid shows the selection it just changed when it paints next.
        connect(grid, &ChannelGrid::Notify, this, [this] { session_.UpdateShownStates(); });
        connect(
            grid, &ChannelGrid::Notify, this,
            [this] { session_.RebuildChannelList(ListChange::HardwareGrid); },
            Qt::QueuedConnection);
        hardwarePanel_->SetMode(-1);
    } else {
        noHardwarePanel_ = new CNoHardwarePanel(driver_.UsbWriteBound(), panelTabs_);
        panelTabs_->addTab(noHardwarePanel_, ShellTexts::kNoHardwareTab);
    }

    // Tabs of their own only while a file is in use.
    fileInfo_ = new CFileInfoPanel(this);
    fileInfo_->hide();
    recordList_ = new CRecordList(this);
    recordList_->hide();
    connect(recordList_, &CRecordList::RecordClicked, this, [this](int n) { GoToRecord(n); });

    viewSplitter_ = new QSplitter(Qt::Vertical, mainSplitter_);
    viewArea_ = new QMdiArea(viewSplitter_);
    viewArea_->setObjectName("viewArea");
    viewArea_->setBackground(Qt::black);
    viewArea_->viewport()->installEventFilter(this);
    viewTabs_ = new QTabWidget(viewSplitter_);
    viewTabs_->setObjectName("viewTabs");
    viewTabs_->hide();
    viewSplitter_->setStretchFactor(0, 1);
    viewSplitter_->setStretchFactor(1, 0);
    connect(viewSplitter_, &QSplitter::splitterMoved, this, [this] { RememberViewSplit(); });
    mainSplitter_->addWidget(panelTabs_);
    mainSplitter_->addWidget(viewSplitter_);
    mainSplitter_->setStretchFactor(1, 1);
    setCentralWidget(mainSplitter_);
    ResetSplitter();
}

void CMainFrame::ResetSplitter() {
    const int left = std::max(panelTabs_->sizeHint().width(), 300);
    mainSplitter_->setSizes({left, std::max(width() - left, 1)});
}

void CMainFrame::ShowViewTabs() {
    if (!viewTabs_->isHidden()) return;
    viewTabs_->show();
    const int total = viewSplitter_->height() - viewSplitter_->handleWidth();
    if (total <= 0) return;
    const int traces = viewSplit_ > 0 ? total * viewSplit_ / kSplitScale
                                      : total - std::min(viewTabs_->sizeHint().height(), total / 3);
    viewSplitter_->setSizes({traces, total - traces});
}

QWidget* CMainFrame::TabPageOf(QWidget* panel) const {
    for (QWidget* w = panel; w != nullptr; w = w->parentWidget()) {
        if (viewTabs_->indexOf(w) >= 0) return w;
    }
    return nullptr;
}

void CMainFrame::RememberViewSplit() {
    if (viewTabs_->isHidden()) return;
    const QList<int> sizes = viewSplitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0) viewSplit_ = std::max(1, sizes.value(0) * kSplitScale / total);
}

int CMainFrame::ViewSplit() const {
    const_cast<CMainFrame*>(this)->RememberViewSplit();
    return viewSplit_;
}

void CMainFrame::ApplyViewSplit(int thousandths) {
    viewSplit_ = std::clamp(thousandths, 1, kSplitScale);
    if (viewTabs_ == nullptr || viewTabs_->isHidden()) return;
    const QList<int> sizes = viewSplitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int traces = total * viewSplit_ / kSplitScale;
    viewSplitter_->setSizes({traces, total - traces});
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
    const uint32_t fileState = settings_.RecordingFileState;
    const EngineSnapshot engine = session_.Engine();
    const FileSnapshot file = session_.File();
    in.hardwareBound = driver_.CanOpen();
    in.firstCycleDone = engine.dataSeen;
    in.running = engine.running;
    in.fileOpen = fileState != kFileStateNone;
    in.fileForWriting = fileState == kFileStateEmpty || fileState == kFileStateRecords;
    in.fileForReview = fileState == kFileStateReading;
    in.fileHasRecords = file.records > 0 || file.recordsFound > 0;
    in.writeDisabled = engine.writeDisabled;
    in.triggeredMode = engine.triggeredMode;
    in.paused = engine.paused;
    in.pauseRequested = engine.pauseRequested;
    in.resumeRequested = engine.resumeRequested;
    in.freeGateOpen = engine.freeGateOpen;
    in.gateOpenRequested = engine.gateOpenRequested;
    in.viewOpen = !views_.Empty();
    in.dataFolderExists =
        !settings_.Folder.empty() && QFileInfo(QString::fromStdString(settings_.Folder)).isDir();
    in.toolbarVisible = toolBar_->isVisibleTo(const_cast<CMainFrame*>(this));
    in.statusBarVisible = statusBar()->isVisibleTo(const_cast<CMainFrame*>(this));
    return in;
}

void CMainFrame::UpdateCommandStates() {
    if (toolBar_ == nullptr) return;
    states_ = ComputeCommandStates(GatherInputs());
    for (const auto& [id, state] : states_) {
        QAction* action = Action(id);
        if (action == nullptr) continue;
        action->setEnabled(state.enabled);
        if (action->isCheckable()) action->setChecked(state.checked);
    }
    // Acquisition may start or stop while the sheet is shown.
    if (sheet_ != nullptr) sheet_->SetAcquisitionRunning(session_.Engine().running);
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
    UpdateCommandStates();
    // Nothing changes the file while it is exported.
    if (command == nullptr || command->handler == nullptr || !StateOf(id).enabled || exporting_) {
        UpdateCommandStates();
        return false;
    }
    (this->*command->handler)();
    UpdateCommandStates();
    ShowRecording();
    return true;
}

void CMainFrame::OnExit() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void CMainFrame::OnSettings() {
    if (sheet_ == nullptr) {
        sheet_ = std::make_unique<SettingsSheet>(this, SettingsPages());
        if (options_.prompt != nullptr) {
            sheetPrompt_ = options_.prompt;
        } else {
            sheetPrompt_ = new QtUserPrompt(sheet_.get());
        }
        if (options_.fileDialogs == nullptr) {
            sheetDialogs_ = std::make_unique<QtFileDialogs>(sheet_.get(), settings_, *sheetPrompt_);
        }
    }
    sheet_->ShowSheet(session_.Engine().running);
}

std::vector<SettingsSheet::PageFactory> CMainFrame::SettingsPages() {
    return {
        {SettingsTexts::kGeneralCaption,
         [this] {
             NewFileDialogs& browse = sheetDialogs_ != nullptr ? *sheetDialogs_ : *dialogs_;
             return new GeneralPage(settings_, *sheetPrompt_, browse,
                                    [this] { return SaveSettingsNow(); });
         }},
        {SettingsTexts::kAcquisitionCaption, [this] { return new AcquisitionPage(settings_); }},
        {ColorPageTexts::kColorsCaption, [this] { return ColorPage<ColorsPage>(); }},
        {ColorPageTexts::kTriggerViewCaption, [this] { return ColorPage<TriggerViewPage>(); }},
        {ColorPageTexts::kOffsetsCaption, [this] { return ColorPage<OffsetsPage>(); }},
    };
}

// A page of colours: what it applies reaches every view and grid at once.
template <typename Page>
SettingsPage* CMainFrame::ColorPage() {
    ColorChooser& chooser =
        options_.colorChooser != nullptr ? *options_.colorChooser : colorChooser_;
    auto* page = new Page(settings_, chooser);
    connect(page, &Page::Applied, this, &CMainFrame::ColorSettingsChanged);
    return page;
}

void CMainFrame::DestroySettingsSheet() {
    sheet_.reset();
    sheetDialogs_.reset();
    sheetPrompt_ = nullptr;
}

// What closing the window saves, without waiting for it.
ProgramSettings::SaveReport CMainFrame::SaveSettingsNow() {
    if (hardwarePanel_ != nullptr) settings_.SaveHardwarePanel(hardwarePanel_->Model().Settings());
    return settings_.SaveOnExit(session_.UpdateShownStates(), labels_.get(), this);
}

void CMainFrame::OnToggleToolbar() {
    toolBar_->setVisible(!toolBar_->isVisibleTo(this));
}

void CMainFrame::OnToggleStatusBar() {
    statusBar()->setVisible(!statusBar()->isVisibleTo(this));
}

void CMainFrame::OnGo() {
    session_.Go();
}

void CMainFrame::OnTest() {
    session_.Test();
}

void CMainFrame::OnPause() {
    session_.Pause();
}

void CMainFrame::OnWriteDisable() {
    session_.ToggleWriteDisabled();
}

void CMainFrame::OnManualWrite() {
    session_.ManualWrite();
}

void CMainFrame::RetryStop() {
    session_.RetryStop();
    UpdateCommandStates();
}

void CMainFrame::OnNew() {
    if (session_.File().open) return;
    // A file given up after a failure may still have records on their way.
    WaitForQueuedRecords();
    const AcquisitionSession::NewFileResult made =
        session_.NewFile(*dialogs_, Prompt(), FileTimeToLocalTime(LocalFileTimeNow()));
    if (made == AcquisitionSession::NewFileResult::NotOpened) return;
    views_.commonRecord = 0;
    if (hardwarePanel_ != nullptr) hardwarePanel_->SetMode(hardwarePanel_->Model().ModeNumber());
    UpdateTitle();
    recordList_->FillFromFile(&session_);
    ShowFileTabs(false, true);
    const std::vector<CSnapBar*> panels = SnapshotPanels();
    const AcquisitionSession::FileChannelSet set = session_.FileChannels();
    for (CSnapBar* bar : panels) {
        bar->SetChannelSet(set.labels, set.states, set.positions, set.exg);
        bar->SetRecordCount(0);
        bar->RedrawGrids();
    }
    if (panels.empty()) {
        QMetaObject::invokeMethod(
            this, [this] { RunCommand(kCmdNewSnapshot); }, Qt::QueuedConnection);
    }
}

void CMainFrame::OnOpen() {
    if (session_.File().open) return;
    const std::optional<std::string> path = dialogs_->OpenFile(settings_.Folder);
    if (!path) return;
    OpenFile(*path);
}

bool CMainFrame::OpenFile(const std::string& path) {
    if (session_.File().open || session_.Engine().running) return false;
    CloseAllViewsNow();
    if (!session_.OpenForReview(path, Prompt())) {
        UpdateCommandStates();
        return false;
    }
    views_.commonRecord = 0;
    fileInfo_->ShowFileInfo(&session_);
    recordList_->FillFromFile(&session_);
    ShowFileTabs(true, true);
    panelTabs_->setCurrentWidget(fileInfo_);
    UpdateTitle();
    UpdateCommandStates();
    if (const int64_t records = session_.File().records; records > RecordListModel::kMaxRows) {
        Prompt().Show(
            QString(ShellTexts::kListCut).arg(records).arg(RecordListModel::kMaxRows).toStdString(),
            ShellTexts::kAppTitle, PromptIcon::Information);
    }
    QMetaObject::invokeMethod(
        this, [this] { RunCommand(kCmdNewSnapshot); }, Qt::QueuedConnection);
    return true;
}

void CMainFrame::OnClose() {
    if (!session_.File().open) return;
    WaitForQueuedRecords();
    if (!session_.CloseFile()) return;
    CloseAllViews();
    if (hardwarePanel_ != nullptr) hardwarePanel_->setEnabled(true);
    fileInfo_->ShowFileInfo(nullptr);
    recordList_->FillFromFile(nullptr);
    ShowFileTabs(false, false);
    UpdateTitle();
}

void CMainFrame::OnMatlabExport() {
    const FileSnapshot file = session_.File();
    if (!file.open || file.records < 1) return;
    const std::optional<std::string> chosen =
        dialogs_->SaveMatlabFile(settings_.MatlabFolder, file.title);
    if (!chosen) return;
    QFileInfo info(QString::fromStdString(*chosen));
    if (info.suffix().isEmpty()) info.setFile(info.filePath() + ".mat");
    settings_.MatlabFolder = info.absolutePath().toStdString();
    // After Stop the last records may still wait for the disk; they belong
    // in the export as they do in the closed file.
    WaitForQueuedRecords();
    ExportToMatlab(info.filePath().toStdString());
}

MatlabExportResult CMainFrame::ExportToMatlab(const std::string& path) {
    // The file is read off the window thread, which meanwhile shows the
    // progress and keeps the commands that would change the file away.
    exporting_ = true;
    UpdateCommandStates();
    const int64_t total = session_.File().records;
    QProgressDialog progress(ShellTexts::kExporting, ShellTexts::kCancel, 0, 1000, this);
    progress.setObjectName("matlabExportProgress");
    progress.setWindowTitle(ShellTexts::kExportTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    std::atomic<int64_t> done{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    CollectingPrompt messages;
    MatlabExportResult result;
    bool workerFailed = false;  // written by the worker, read after the join
    std::thread worker([&] {
        // Whatever stops the export, the window and a file still open for
        // writing outlive it.
        try {
            result = session_.ExportToMatlab(path, [&](int64_t written, int64_t) {
                done = written;
                return !cancel.load();
            });
        } catch (...) {
            result = MatlabExportResult{};
            workerFailed = true;
            result.message = WorkerFailureText(std::current_exception());
            messages.Show(result.message, ShellTexts::kExportTitle, PromptIcon::Error);
        }
        finished = true;
    });
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled()) cancel = true;
        if (total > 0) progress.setValue(static_cast<int>(done.load() * 1000 / total));
        if (finished) loop.quit();
    });
    poll.start(kExportPollMs);
    if (!finished) loop.exec();
    // Its next tick would show the box again, over the closing message.
    poll.stop();
    worker.join();
    // reset() also stops the box's own timer, which would show it again.
    progress.reset();
    progress.hide();
    exporting_ = false;
    messages.Replay(Prompt());
    if (!workerFailed) result.Tell(Prompt());
    UpdateCommandStates();
    return result;
}

void CMainFrame::ShowFileTabs(bool fileInfo, bool list) {
    const auto show = [this](QWidget* panel, const char* name, bool on) {
        const int at = panelTabs_->indexOf(panel);
        if (on && at < 0) {
            panelTabs_->addTab(panel, name);
        } else if (!on && at >= 0) {
            panelTabs_->removeTab(at);
            panel->hide();
        }
    };
    show(fileInfo_, ShellTexts::kFileInfoTab, fileInfo);
    show(recordList_, ShellTexts::kListTab, list);
}

void CMainFrame::GoToRecord(int64_t n) {
    if (const FileSnapshot file = session_.File(); !file.open || n < 0 || n > file.records) return;
    if (n >= 1) recordList_->SelectRow(n - 1);
    const std::vector<CSnapBar*> panels = SnapshotPanels();
    for (CSnapBar* bar : panels) {
        if (bar->Id() == views_.Current() && bar->Independent()) {
            bar->GoToRecord(n);
            return;
        }
    }
    for (CSnapBar* bar : panels) {
        if (!bar->Independent()) bar->GoToRecord(n);
    }
    views_.commonRecord = static_cast<int>(n);
}

void CMainFrame::OnRecordDone(const msg::RecordDone& done) {
    if (done.record == nullptr) return;
    // A record not in a file is shown too, as the current one.
    for (CSnapBar* bar : SnapshotPanels()) bar->RecordCompleted(done.record, done.recordNumber);
    if (done.recordNumber < 0) return;
    if (session_.File().writing) views_.commonRecord = done.recordNumber + 1;
    const CompletedRecord& record = *done.record;
    if (record.annotated != 0 && record.bytes.size() >= 192) {
        const FileSummary::RecordRow row =
            FileSummary::RowOf(DecodeAnnotation(record.bytes.data()));
        recordList_->AddRecordRow(done.recordNumber, row.type, row.time, row.trigger);
    } else {
        recordList_->AddRecordRow(done.recordNumber, std::nullopt, "NN", std::nullopt);
    }
}

void CMainFrame::WaitForQueuedRecords() {
    if (session_.QueuedRecords() == 0) return;
    draining_ = true;
    CRecordDrainDialog::WaitFor(this, [this] { return session_.QueuedRecords(); });
    draining_ = false;
    ShowQueuedRecords();
}

void CMainFrame::ShowQueuedRecords() {
    if (statusPanes_ != nullptr) statusPanes_->ShowQueuedRecords(session_.QueuedRecords());
}

void CMainFrame::ShowRecording() {
    if (statusPanes_ == nullptr) return;
    const RecordingProgress progress = session_.Progress(freeSpace_);
    if (statusPanes_->ShowRecording(progress)) {
        Prompt().Show(progress.LowSpaceText(), ShellTexts::kLowSpaceCaption, PromptIcon::Warning);
    }
}

void CMainFrame::OnOpenConfiguration() {
    const QString title =
        QString(ShellTexts::kOpenConfigTitle).arg(QString::fromStdString(settings_.ConfigPath));
    QFileDialog dialog(this, title,
                       QFileInfo(QString::fromStdString(settings_.ConfigPath)).absolutePath(),
                       ShellTexts::kConfigFilters);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("cfg");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    if (!QFileInfo::exists(path)) {
        const PromptAnswer answer = Prompt().Ask(
            QString("%1\nThis file does not exist.\nCreate the file?").arg(path).toStdString(),
            title.toStdString(), PromptButtons::YesNo, PromptIcon::Question);
        if (answer != PromptAnswer::Yes) return;
    }
    settings_.OpenConfiguration(path.toStdString(), session_.ChannelStateMap(), labels_, this);
    // Its next opening shows the values just loaded.
    DestroySettingsSheet();
    ReinitHardwarePanel();
    ShowLoadNotices();
}

void CMainFrame::ShowLoadNotices() {
    const LoadNotices notices = settings_.TakeLoadNotices();
    if (notices.empty()) return;
    std::string text = ShellTexts::kLoadNoticesIntro;
    for (const std::string& notice : notices) text += "\n" + notice;
    Prompt().Show(text, ShellTexts::kLoadNoticesCaption, PromptIcon::Information);
}

void CMainFrame::ReinitHardwarePanel() {
    if (hardwarePanel_ == nullptr) return;
    HardwarePanelSettings loaded = hardwarePanel_->Model().Settings();
    settings_.LoadHardwarePanel(loaded);
    hardwarePanel_->ApplySettings(loaded);
    hardwarePanel_->SetLabels(labels_.get());
    hardwarePanel_->SetMode(session_.Engine().speedMode.mode);
    RefreshChannelGrids();
}

void CMainFrame::OnLoadElectrodeNames() {
    namesLoader_->Load(this, ElectrodeNames::kMaxChannels);
}

void CMainFrame::ShowNewLabels() {
    if (hardwarePanel_ != nullptr) {
        hardwarePanel_->SetLabels(labels_.get());
        hardwarePanel_->Grid().update();
    }
    const EngineSnapshot engine = session_.Engine();
    const bool running = engine.running;
    // A view opened before the table existed holds none yet.
    for (const ViewBookkeeping::View& view : views_.Views()) {
        if (auto* bar = qobject_cast<COscBar*>(view.panel)) {
            bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), engine.pinCount,
                               engine.extraCount);
            if (running) bar->Inbox().Post(msg::SelectionChanged{});
        }
    }
    // A rebuilt list starts its channels' rings afresh: not in the middle of a
    // run. The list takes the labels at its next rebuild then.
    if (!running) session_.RebuildChannelList(ListChange::Layout);
}

void CMainFrame::OnSaveConfigurationAs() {
    const QString title =
        QString(ShellTexts::kSaveConfigTitle).arg(QString::fromStdString(settings_.ConfigPath));
    QFileDialog dialog(this, title,
                       QFileInfo(QString::fromStdString(settings_.ConfigPath)).absolutePath(),
                       ShellTexts::kConfigFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("cfg");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveConfigurationTo(dialog.selectedFiles().first().toStdString());
}

void CMainFrame::SaveConfigurationTo(const std::string& path) {
    const HardwarePanelSettings panel =
        hardwarePanel_ != nullptr ? hardwarePanel_->Model().Settings() : HardwarePanelSettings{};
    const ProgramSettings::SaveReport report =
        settings_.SaveConfigurationAs(path, session_.UpdateShownStates(), labels_.get(), this,
                                      hardwarePanel_ != nullptr ? &panel : nullptr);
    if (!report.Saved()) Prompt().Show(report.text, report.caption, report.icon);
}

// The export reads the file on its own descriptor, off this thread: a copy
// of a long recording takes a while. A file still open for writing gets its
// record count at close, so it is closed first.
void CMainFrame::OnExportBids() {
    const FileSnapshot file = session_.File();
    if (!file.open) return;
    const std::string path = file.path;
    if (file.writing) {
        if (Prompt().Ask("The recording file is closed before it is exported. Close it now?",
                         "Export to BIDS", PromptButtons::YesNo) != PromptAnswer::Yes) {
            return;
        }
        OnClose();
        if (session_.File().open) return;
    }
    CBidsExportDialog dialog(BdfReader::TitleOf(path), bidsRoot_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const BidsExportOptions options = dialog.Options();
    bidsRoot_ = options.root;

    // The window stays live meanwhile; closing it waits for the export.
    exporting_ = true;
    UpdateCommandStates();
    auto task = std::async(std::launch::async, [path, options] {
        try {
            return BidsExport::Export(path, options);
        } catch (...) {
            BidsExportResult failed;
            failed.message = WorkerFailureText(std::current_exception());
            return failed;
        }
    });
    QProgressDialog busy("Exporting to BIDS...", QString(), 0, 0, this);
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(500);
    while (task.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // reset() also stops the box's own timer, which would show it again over
    // the message below.
    busy.reset();
    busy.hide();
    exporting_ = false;
    UpdateCommandStates();
    const BidsExportResult result = task.get();
    Prompt().Show(result.message, result.ok ? "Exported to BIDS" : "Export to BIDS failed",
                  result.ok ? PromptIcon::Information : PromptIcon::Error);
}

void CMainFrame::OnShowRecordingFolder() {
    const QString folder = QFileInfo(QString::fromStdString(settings_.Folder)).absoluteFilePath();
    if (!options_.openUrl(QUrl::fromLocalFile(folder))) {
        Prompt().Show(QString(ShellTexts::kCantShowFolder).arg(folder).toStdString(),
                      ShellTexts::kAppTitle, PromptIcon::Warning);
    }
}

void CMainFrame::OnHelp() {
    if (!isEnabled()) return;
    options_.openUrl(QUrl::fromLocalFile(helpPath_));
}

void CMainFrame::OnAbout() {
    QMessageBox::about(this, ShellTexts::kAboutTitle, ShellTexts::kAboutText);
}

// ---- views ----------------------------------------------------------------

void CMainFrame::OpenView(ViewKind kind) {
    if (kind == ViewKind::Snapshot) {
        OpenSnapshotView();
        return;
    }
    const ViewId id = views_.NewId();
    auto* bar = new COscBar(MakeViewContext(kind, id));
    const EngineSnapshot engine = session_.Engine();
    bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), engine.pinCount,
                       engine.extraCount);
    AddView(id, kind, std::make_shared<ViewBarSubscriber>(bar, kind), bar, bar->TraceWindow());
    if (settings_.WinLoad != 0) bar->Load(true);
    PlaceNewView(id);
    if (session_.Engine().running) {
        bar->TraceInbox()->Post(msg::Rate{DataOutputRate(), 0});
    }
}

ViewContext CMainFrame::MakeViewContext(ViewKind kind, ViewId id) {
    ViewContext context;
    context.id = id;
    context.settings = &settings_;
    context.frame = &viewMailbox_;
    context.dockArea = viewArea_;
    context.dataLock = &session_.DataLock();
    context.orphans = &orphans_;
    context.section =
        QString(kind == ViewKind::Oscilloscope ? ShellTexts::kOscName : ShellTexts::kSnapName)
            .arg(views_.NextNumber(kind))
            .toStdString();
    context.fileTitle = [this] {
        const FileSnapshot file = session_.File();
        return file.open ? QString::fromStdString(file.title) : QString();
    };
    context.onFloating = [this, id](bool floating) { views_.SetFloating(id, floating); };
    return context;
}

void CMainFrame::OpenSnapshotView() {
    const ViewId id = views_.NewId();
    const int number = views_.NextNumber(ViewKind::Snapshot);
    auto* bar =
        new CSnapBar(MakeViewContext(ViewKind::Snapshot, id), session_.ViewedFile(), number);
    const FileSnapshot file = session_.File();
    const bool fileKnown = file.reading || (file.writing && file.setUp);
    if (fileKnown) {
        const AcquisitionSession::FileChannelSet set = session_.FileChannels();
        bar->SetChannelSet(set.labels, set.states, set.positions, set.exg);
        bar->SetRecordCount(file.records);
    } else {
        const EngineSnapshot engine = session_.Engine();
        bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), engine.pinCount,
                           engine.extraCount);
    }
    // Run on this thread, with the panel still there.
    const auto takeLiveChannelSet = [this, bar](int pins, int extras) {
        bar->SetChannelSet(labels_.get(), session_.ShownStates().data(), pins, extras);
    };
    AddView(id, ViewKind::Snapshot,
            std::make_shared<ViewBarSubscriber>(bar, ViewKind::Snapshot, takeLiveChannelSet), bar,
            bar->TraceWindow());
    if (settings_.WinLoad != 0) bar->Load(true);
    PlaceNewView(id);
    bar->SetUp();
    if (fileKnown && session_.File().records > 0) {
        // The linked views' record, read or being written; the box says so
        // and the keys step from it.
        bar->GoToRecord(std::max(views_.commonRecord, 1));
    }
}

std::vector<CSnapBar*> CMainFrame::SnapshotPanels() const {
    std::vector<CSnapBar*> panels;
    for (const ViewBookkeeping::View& view : views_.Views()) {
        if (view.kind != ViewKind::Snapshot) continue;
        if (auto* bar = qobject_cast<CSnapBar*>(view.panel)) {
            panels.push_back(bar);
        }
    }
    return panels;
}

void CMainFrame::OnNewSnapshot() {
    OpenView(ViewKind::Snapshot);
}

int CMainFrame::AddView(ViewId id, ViewKind kind, std::shared_ptr<ViewSubscriber> subscriber,
                        CViewBar* panel, CTraceWnd* traceWindow) {
    const int number = views_.Add(id, kind, std::move(subscriber), panel, traceWindow);
    const QString name =
        QString(kind == ViewKind::Oscilloscope ? ShellTexts::kOscName : ShellTexts::kSnapName)
            .arg(number);
    if (traceWindow != nullptr) viewArea_->addSubWindow(traceWindow)->show();
    if (panel != nullptr) {
        // Scrolled when the split leaves it less than it needs, so the
        // traces keep most of the height.
        auto* page = new QScrollArea;
        page->setFrameShape(QFrame::NoFrame);
        page->setWidgetResizable(true);
        page->setWidget(panel);
        viewTabs_->addTab(page, name);
        viewTabs_->setCurrentWidget(page);
    }
    ShowViewTabs();
    UpdateCommandStates();
    return number;
}

void CMainFrame::CloseAllViews() {
    // By id: a view made before a close arrives may sit at a closed view's address.
    const std::vector<ViewId> ids = views_.IdsToClose();
    if (ids.empty()) return;
    closingViews_ = true;
    const auto closeView = [this](ViewId id) { OnCloseView(id); };
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        QMetaObject::invokeMethod(
            this, [closeView, id = ids[i]] { closeView(id); }, Qt::QueuedConnection);
    }
    // The last one a little later, so the others are gone first.
    QTimer::singleShot(kCloseAllLastDelayMs, this, [this, closeView, last = ids.back()] {
        closeView(last);
        QMetaObject::invokeMethod(
            this, [this] { closingViews_ = false; }, Qt::QueuedConnection);
    });
}

void CMainFrame::CloseAllViewsNow() {
    for (const ViewId id : views_.IdsToClose()) OnCloseView(id, true);
}

void CMainFrame::OnCloseView(ViewId id, bool force) {
    ViewBookkeeping::View closed;
    const bool running = session_.Engine().running;
    const bool fileOpen = session_.File().open;
    switch (views_.Close(id, running && !force, fileOpen && !force, &closed)) {
        case ViewBookkeeping::CloseOutcome::NotFound:
            return;
        case ViewBookkeeping::CloseOutcome::AskToCloseFile:
            if (Prompt().Ask(ShellTexts::kCloseFileView, "", PromptButtons::OkCancel,
                             PromptIcon::None) == PromptAnswer::Ok) {
                QMetaObject::invokeMethod(
                    this, [this] { RunCommand(kCmdClose); }, Qt::QueuedConnection);
            }
            return;
        case ViewBookkeeping::CloseOutcome::LastLiveView:
            Prompt().Show(ShellTexts::kLastViewRunning, "", PromptIcon::None);
            return;
        case ViewBookkeeping::CloseOutcome::Closed:
            break;
    }
    if (CViewBar* panel = closed.panel) {
        QWidget* page = TabPageOf(panel);
        if (page != nullptr) viewTabs_->removeTab(viewTabs_->indexOf(page));
        panel->deleteLater();
        if (page != nullptr && page != panel) page->deleteLater();
    }
    if (CTraceWnd* window = closed.traceWindow) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
            sub->deleteLater();
        } else {
            window->deleteLater();
        }
    }
    if (views_.Empty()) {
        RememberViewSplit();
        viewTabs_->hide();
    }
    UpdateCommandStates();
}

void CMainFrame::OnActivateView(bool fromPanel, ViewId id) {
    if (closingViews_ || session_.Engine().ignoreViewActivation) return;
    if (!views_.Activate(id)) return;
    const ViewBookkeeping::View* view = views_.Find(id);
    if (view == nullptr) return;
    if (!fromPanel && view->panel != nullptr) {
        if (QWidget* page = TabPageOf(view->panel)) viewTabs_->setCurrentWidget(page);
    }
    for (const ViewBookkeeping::View& other : views_.Views()) {
        other.subscriber->PostTrace(msg::Caption{other.id == id, false});
    }
    if (auto* bar = qobject_cast<CSnapBar*>(view->panel)) {
        if (bar->CurrentRecord() >= 1) recordList_->SelectRow(bar->CurrentRecord() - 1);
    }
}

void CMainFrame::OnNewOscilloscope() {
    OpenView(ViewKind::Oscilloscope);
}

void CMainFrame::OnTile() {
    PlaceViews(false);
}

void CMainFrame::OnCascade() {
    PlaceViews(true);
}

void CMainFrame::PlaceViews(bool cascade) {
    const QSize client = viewArea_->viewport()->size();
    const auto placed = cascade ? views_.Cascade(client.width(), client.height())
                                : views_.Tile(client.width(), client.height());
    for (const auto& [id, rect] : placed) {
        const ViewBookkeeping::View* view = views_.Find(id);
        if (view == nullptr || view->traceWindow == nullptr) continue;
        QWidget* window = view->traceWindow;
        QWidget* target = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (target == nullptr) target = window;
        target->setGeometry(rect.x, rect.y, rect.width, rect.height);
    }
}

void CMainFrame::PlaceNewView(ViewId id) {
    const ViewBookkeeping::View* view = views_.Find(id);
    if (view == nullptr || view->floating || view->traceWindow == nullptr) return;
    PlaceViews(false);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Tiled windows stay tiled as the view area changes size.
    if (viewArea_ != nullptr && watched == viewArea_->viewport() &&
        event->type() == QEvent::Resize) {
        const QSize before = static_cast<QResizeEvent*>(event)->oldSize();
        bool tiled = before.isValid();
        for (const auto& [id, rect] : views_.Tile(before.width(), before.height())) {
            const ViewBookkeeping::View* view = views_.Find(id);
            QWidget* window = view != nullptr ? view->traceWindow : nullptr;
            QWidget* host =
                window != nullptr ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
            tiled = tiled && host != nullptr &&
                    host->geometry() == QRect(rect.x, rect.y, rect.width, rect.height);
        }
        if (tiled) PlaceViews(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnDockAndCascadeAll() {
    for (const ViewId id : views_.FloatingViews()) {
        const ViewBookkeeping::View* view = views_.Find(id);
        if (view != nullptr && view->traceWindow != nullptr) view->traceWindow->DockInViewArea();
        views_.SetFloating(id, false);
    }
    PlaceViews(true);
}

// ---- what the engine shows --------------------------------------------------

void CMainFrame::ShowMode(int modeNumber) {
    if (hardwarePanel_ != nullptr) hardwarePanel_->SetMode(modeNumber);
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
    for (const ViewBookkeeping::View& view : views_.Views()) {
        CViewBar* bar = view.panel;
        if (bar == nullptr) continue;
        bar->ColorsChanged();
        bar->RedrawGrids();
        // An idle snapshot view waits for no record: it takes the new colours
        // and offset limits now.
        if (view.kind == ViewKind::Snapshot) view.subscriber->PostTrace(msg::Relayout{});
    }
    RefreshChannelGrids();
}

void CMainFrame::SetHardwarePanelEnabled(bool enabled) {
    if (hardwarePanel_ != nullptr) hardwarePanel_->setEnabled(enabled);
}

int CMainFrame::DataOutputRate() const {
    return hardwarePanel_ != nullptr ? hardwarePanel_->DataRate() : 0;
}

// ---- messages and closing --------------------------------------------------

void CMainFrame::OnViewEvent(const ViewEvent& event) {
    std::visit(Overloaded{
                   [this](const msg::CloseView& m) { OnCloseView(m.view); },
                   [this](const msg::ViewActivated& m) { OnActivateView(m.fromPanel, m.view); },
                   // The record list and linked snapshot views take it with their windows.
                   [this](const msg::GoToRecord& m) { GoToRecord(m.n); },
               },
               event);
}

void CMainFrame::OnMessage(const FrameMessage& message) {
    std::visit(
        Overloaded{
            [this](const msg::RecordDone& m) {
                OnRecordDone(m);
                UpdateCommandStates();
                ShowQueuedRecords();
                ShowRecording();
            },
        },
        message);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!created_ || closed_) {
        event->accept();
        return;
    }
    if (draining_ || exporting_) {
        event->ignore();
        return;
    }
    if (session_.Engine().running) {
        Prompt().Show(ShellTexts::kCantCloseRunning, "", PromptIcon::None);
        event->ignore();
        return;
    }
    // With records still on their way to the disk, this question stands for
    // the one about closing the file: Yes closes it once they are written.
    if (const int64_t queued = session_.QueuedRecords(); queued > 0) {
        const QString question = queued == 1 ? QString(ShellTexts::kExitWhileWritingOne)
                                             : QString(ShellTexts::kExitWhileWriting).arg(queued);
        if (Prompt().Ask(question.toStdString(), ShellTexts::kAppTitle, PromptButtons::YesNo,
                         PromptIcon::Question) != PromptAnswer::Yes) {
            event->ignore();
            return;
        }
        WaitForQueuedRecords();
    } else if (session_.File().open && !session_.ConfirmCloseAtExit(Prompt())) {
        event->ignore();
        return;
    }
    if (session_.File().open) {
        session_.CloseFile();
        UpdateTitle();
    }
    if (!views_.Empty()) {
        CloseAllViews();
        QTimer::singleShot(kCloseRetryMs, this, [this] { close(); });
        event->ignore();
        return;
    }
    session_.EndAcquisition([this] {
        const ProgramSettings::SaveReport report = SaveSettingsNow();
        if (!report.Saved()) Prompt().Show(report.text, report.caption, report.icon);
        closed_ = true;
    });
    DestroySettingsSheet();
    event->accept();
}

// ---- placement --------------------------------------------------------------

void CMainFrame::ApplyPlacement(const WindowPlacement& placement) {
    const QRect rect(QPoint(placement.left, placement.top),
                     QPoint(placement.right - 1, placement.bottom - 1));
    if (rect.isValid()) {
        setGeometry(rect);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(FirstGeometry(screen->availableGeometry()));
    }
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
    const QSize size(static_cast<int>(available.width() * kFirstWindowShare),
                     static_cast<int>(available.height() * kFirstWindowShare));
    QRect rect(QPoint(), size);
    rect.moveCenter(available.center());
    return rect;
}

WindowPlacement CMainFrame::CurrentPlacement() const {
    WindowPlacement placement;
    const QRect rect = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.showCmd = isMaximized()   ? kShowMaximized
                        : isMinimized() ? kShowMinimized
                                        : kShowNormal;
    placement.left = rect.left();
    placement.top = rect.top();
    placement.right = rect.right() + 1;
    placement.bottom = rect.bottom() + 1;
    return placement;
}

}  // namespace ondrix
