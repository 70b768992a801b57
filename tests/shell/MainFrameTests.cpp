// The main window with the engine against the simulated amplifier in step
// mode: command states, the close rules, and a recording made through the
// window's commands, read back and compared with the simulator.
#include <gtest/gtest.h>
// clang-format off
// Before Qt, whose "signals" it would otherwise meet as a keyword.
#include "support/SessionInternals.h"
#include "exports/MatFileReader.h"
#include "bdf/ReaderTestSupport.h"
// clang-format on
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bdf/AnnotationText.h"
#include "bdf/BdfHeaderBuilder.h"
#include "bdf/BdfMainHeader.h"
#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "engine/AcquisitionControl.h"
#include "engine/AmplifierDriver.h"
#include "platform/FreeSpaceSource.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"
#include "recording/NewFileDialogs.h"
#include "recording/RecordingDescription.h"
#include "recording/RecordingProgress.h"
#include "recording/ReviewOpener.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/ProfileFile.h"
#include "settings/ProgramSettings.h"
#include "shell/CFileInfoPanel.h"
#include "shell/CHardwarePanel.h"
#include "shell/CMainFrame.h"
#include "shell/CRecordList.h"
#include "shell/CStatusPanes.h"
#include "shell/CommandId.h"
#include "shell/CommandStates.h"
#include "shell/OffsetsPage.h"
#include "shell/PaneColors.h"
#include "shell/RecordListModel.h"
#include "shell/ToolbarIcon.h"
#include "shell/TriggerViewPage.h"
#include "support/CommaLocale.h"
#include "support/FileText.h"
#include "support/FrameFixture.h"
#include "support/HeldSyncIo.h"
#include "support/ScopedHome.h"
#include "support/SimLibrary.h"
#include "support/TestDoubles.h"
#include "support/WaitUntil.h"
#include "views/COscBar.h"
#include "views/CSnapBar.h"
#include "views/CTraceWnd.h"
#include "views/TraceScreen.h"
#include "views/TriggerStrip.h"
#include "views/ViewColors.h"
#include "views/ViewImage.h"
#include "widgets/ChannelGrid.h"
#include "widgets/ColorChooser.h"
#include "widgets/ColorSwatch.h"

namespace ondrix {
namespace {

using test::ReadText;
using test::ScopedHome;
using test::SimLibrary;
using test::WriteText;

// ---- command states ------------------------------------------------------------

struct StateCase {
    const char* situation;
    CommandInputs in;
    int id;
    bool enabled, checked;
};

CommandInputs Idle() {
    CommandInputs in;
    in.hardwareBound = true;
    in.engine.dataSeen = true;
    return in;
}
CommandInputs With(CommandInputs in, bool CommandInputs::*field, bool value = true) {
    in.*field = value;
    return in;
}
CommandInputs With(CommandInputs in, bool EngineSnapshot::*field, bool value = true) {
    in.engine.*field = value;
    return in;
}
CommandInputs Running() {
    return With(Idle(), &EngineSnapshot::running);
}
CommandInputs Writing() {
    return With(With(Idle(), &CommandInputs::fileOpen), &CommandInputs::fileForWriting);
}
CommandInputs Review() {
    return With(With(Idle(), &CommandInputs::fileOpen), &CommandInputs::fileForReview);
}

TEST(CommandStates, FollowTheAcquisitionAndTheFile) {
    const StateCase cases[] = {
        {"idle", Idle(), kCmdGo, true, false},
        {"before the first cycle", With(Idle(), &EngineSnapshot::dataSeen, false), kCmdGo, false,
         false},
        {"no hardware", With(Idle(), &CommandInputs::hardwareBound, false), kCmdGo, false, false},
        {"reviewing", Review(), kCmdGo, false, false},
        {"running", Running(), kCmdGo, true, true},
        {"idle", Idle(), kCmdWriteDisable, false, true},
        {"writing", Writing(), kCmdWriteDisable, true, false},
        {"writing, disabled", With(Writing(), &EngineSnapshot::writeDisabled), kCmdWriteDisable,
         true, true},
        {"idle", Idle(), kCmdPause, false, false},
        {"pause requested", With(Running(), &EngineSnapshot::pauseRequested), kCmdPause, true,
         true},
        {"gated, not paused", Running(), kCmdManualWrite, true, true},
        {"gated, paused", With(Running(), &EngineSnapshot::paused), kCmdManualWrite, true, false},
        {"gated, paused, resume asked",
         With(With(Running(), &EngineSnapshot::paused), &EngineSnapshot::resumeRequested),
         kCmdManualWrite, true, true},
        {"triggered, gate shut", With(Running(), &EngineSnapshot::triggeredMode), kCmdManualWrite,
         true, false},
        {"triggered, gate opening",
         With(With(Running(), &EngineSnapshot::triggeredMode), &EngineSnapshot::gateOpenRequested),
         kCmdManualWrite, true, true},
        {"idle", Idle(), kCmdNew, true, false},
        {"file open", Writing(), kCmdNew, false, false},
        {"running", Running(), kCmdNew, false, false},
        {"running", Running(), kCmdOpen, false, false},
        {"file open", Writing(), kCmdClose, true, false},
        {"file open, running", With(Writing(), &EngineSnapshot::running), kCmdClose, false, false},
        {"reviewing", Review(), kCmdNewOscilloscope, false, false},
        {"idle", Idle(), kCmdNewSnapshot, false, false},
        {"triggered run", With(Running(), &EngineSnapshot::triggeredMode), kCmdNewSnapshot, true,
         false},
        {"file without records", Review(), kCmdMatlabExport, false, false},
        {"file with records", With(Review(), &CommandInputs::fileHasRecords), kCmdMatlabExport,
         true, false},
        {"view open", With(Idle(), &CommandInputs::viewOpen), kCmdOpenConfiguration, false, false},
        {"view open", With(Idle(), &CommandInputs::viewOpen), kCmdSaveConfigurationAs, false,
         false},
        {"toolbar hidden", With(Idle(), &CommandInputs::toolbarVisible, false), kCmdToolbar, true,
         false},
        {"no data folder", Idle(), kCmdShowRecordingFolder, false, false},
        {"data folder", With(Idle(), &CommandInputs::dataFolderExists), kCmdShowRecordingFolder,
         true, false},
    };
    for (const StateCase& c : cases) {
        const CommandState state = ComputeCommandStates(c.in).at(c.id);
        EXPECT_EQ(state.enabled, c.enabled) << c.id << " " << c.situation;
        EXPECT_EQ(state.checked, c.checked) << c.id << " " << c.situation;
    }
}

// ---- the frame against the simulator -----------------------------------------

constexpr int kChannelsOn = 16;

class Frame : public test::FrameFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("data");
        // An existing, empty configuration: the program's own defaults.
        QDir(home.path()).mkpath("documents/Ondx");
        WriteText(ConfigPath(), "");

        BindSimulator(startMode);
        prompt.affirmative = true;
        fileDialogs = &dialogs;
        colorChooser = &chooser;
        OpenFrame();
        ProgramSettings& settings = ProgramSettings::Instance();
        settings.Folder = (home.path() + "/data").toStdString();
        settings.ExpSubFolder = 0;
        settings.SubjSubFolder = 0;
        for (int i = 0; i < kChannelsOn; ++i) frame->Session().ChannelStateMap()[i] = 255;
        Tick(3);
        frame->Session().RebuildChannelList(ListChange::Layout);
    }

    // New, Go, Manual Write, some seconds of signal, Go again, Close; the
    // simulator's frame at Manual Write.
    int64_t RecordThroughCommands(int seconds);
    // New, Go and Manual Write: the simulator's frame at Manual Write.
    int64_t StartRecording();
    // Ten seconds so: the file opens again, and every sample of every record
    // is the simulator's.
    void RecordAndCompare();
    // The file chosen at New opens, verifies with the file tool, holds
    // `records` records when given, and every sample of every record is the
    // simulator's from the stretch started at its frame `written` on.
    void ExpectTheSimulatorsFile(int64_t written, int64_t records = -1);

    int startMode = 4;  // the simulated amplifier's mode when the window opens
    // New answered at once: patient P001, investigation VEP, equipment AMP2,
    // saved under the proposed name in the folder the save dialog opens in.
    test::AnsweredFileDialogs dialogs = [] {
        test::AnsweredFileDialogs answering;
        answering.describe = true;
        answering.equipment = "AMP2";
        answering.browse = "";
        answering.saveProposed = true;
        return answering;
    }();
    // Every colour dialog of the settings pages chooses this colour.
    struct OneColor : ColorChooser {
        std::optional<uint32_t> Choose(QWidget*, uint32_t) override { return color; }
        uint32_t color = 0x00123456;
    } chooser;
};

// What the operator reads in the menus and on the toolbar: every text, tip,
// key, tick box, icon and separator, in order.
TEST_F(Frame, ShowsEveryCommandWhereTheOperatorLooks) {
    auto describe = [](const QAction* action) {
        if (action->isSeparator()) return QString("---");
        QString line = action->text();
        for (const QKeySequence& key : action->shortcuts()) line += " [" + key.toString() + "]";
        if (action->isCheckable()) line += " (tick)";
        if (!action->icon().isNull()) line += " (icon)";
        return line;
    };
    QStringList menus;
    for (const QAction* top : frame->menuBar()->actions()) {
        menus << top->text();
        for (const QAction* action : top->menu()->actions()) menus << "  " + describe(action);
    }
    EXPECT_EQ(menus.join("\n").toStdString(),
              "&File\n"
              "  &New\tCtrl+N [Ctrl+N] (icon)\n"
              "  &Open...\tCtrl+O [Ctrl+O] (icon)\n"
              "  Close (icon)\n"
              "  Export to BIDS...\n"
              "  ---\n"
              "  Open Configuration\n"
              "  Save Configuration As...\n"
              "  ---\n"
              "  Show Recording Folder (icon)\n"
              "  ---\n"
              "  E&xit\n"
              "&View\n"
              "  &Toolbar (tick)\n"
              "  &Status Bar (tick)\n"
              "&Window\n"
              "  New Oscilloscope (icon)\n"
              "  New Shapshot (icon)\n"
              "  ---\n"
              "  Tile\n"
              "  Cascade\n"
              "  Dock and Cascade All\n"
              "&Run\n"
              "  Go (tick) (icon)\n"
              "  Test\n"
              "  Pause (tick) (icon)\n"
              "  Write disabe (tick) (icon)\n"
              "  Manual Write (tick) (icon)\n"
              "&Options\n"
              "  Settins (icon)\n"
              "  Load Electrode Names\n"
              "  MatlabExport (icon)\n"
              "&Help\n"
              "  Ondrix Help [F1] (icon)\n"
              "  &About Ondrix...");
    QStringList tips;
    for (const QAction* action : frame->ToolBar().actions()) tips << action->toolTip();
    EXPECT_EQ(tips.join("|").toStdString(),
              "New|Open|Close|New Oscilloscope|New Shapshot|Go|Pause|"
              "Write disable: records are not written to the file|"
              "Manual Write: record to the file|Settins|MatlabExport|Ondrix Help");
    // Keys that reach a command without a menu entry.
    QStringList elsewhere;
    for (const QAction* action : frame->actions()) {
        if (action->associatedObjects().size() == 1 && !action->shortcuts().isEmpty()) {
            elsewhere << describe(action);
        }
    }
    EXPECT_EQ(elsewhere.join("|").toStdString(), " [Ctrl+C] [Ctrl+Ins]");
}

// F1 opens the help pages beside the program, only while the window takes input.
TEST_F(Frame, HelpOpensThePagesBesideTheProgram) {
    const QUrl pages =
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/help/index.html");
    ASSERT_TRUE(frame->RunCommand(kCmdHelp));
    EXPECT_EQ(handedToDesktop, std::vector<QUrl>{pages});
    frame->setEnabled(false);
    frame->RunCommand(kCmdHelp);
    EXPECT_EQ(handedToDesktop, std::vector<QUrl>{pages});
}

// Show Recording Folder hands the data folder to the desktop's file manager,
// and only a folder that is there.
TEST_F(Frame, ShowRecordingFolderOpensTheDataFolder) {
    const QString data = home.path() + "/data";
    WriteText((home.path() + "/a file").toStdString(), "");
    const struct {
        const char* situation;
        QString folder;
        bool enabled;
    } cases[] = {
        {"the data folder", data, true},
        {"no data folder set", "", false},
        {"a folder that is gone", home.path() + "/gone", false},
        {"a file instead of a folder", home.path() + "/a file", false},
    };
    for (const auto& c : cases) {
        ProgramSettings::Instance().Folder = c.folder.toStdString();
        handedToDesktop.clear();
        EXPECT_EQ(frame->RunCommand(kCmdShowRecordingFolder), c.enabled) << c.situation;
        EXPECT_EQ(frame->Action(kCmdShowRecordingFolder)->isEnabled(), c.enabled) << c.situation;
        EXPECT_EQ(handedToDesktop, c.enabled ? std::vector<QUrl>{QUrl::fromLocalFile(c.folder)}
                                             : std::vector<QUrl>{})
            << c.situation;
    }
    EXPECT_TRUE(prompt.ShownTexts().empty());

    // A desktop without a file manager: the operator is told.
    ProgramSettings::Instance().Folder = data.toStdString();
    desktopOpens = false;
    ASSERT_TRUE(frame->RunCommand(kCmdShowRecordingFolder));
    EXPECT_EQ(prompt.ShownTexts(),
              std::vector<std::string>{"The recording folder\n" + data.toStdString() +
                                       "\ncannot be shown."});
}

TEST_F(Frame, MonitorsTheAmplifierFromTheStart) {
    EXPECT_EQ(frame->StatusPanes().Power().text().toStdString(), "Power ON");
    EXPECT_TRUE(frame->HardwarePanel()->ModeText().startsWith("Mode \n4\nFrequency 2048 Hz"));
    // The first cycle with data enables Go; the offset levels reach the map.
    EXPECT_TRUE(frame->StateOf(kCmdGo).enabled);
    EXPECT_EQ(frame->Session().ShownStates()[0], 1);  // channel c has class c % 5
    EXPECT_EQ(frame->Session().ShownStates()[4], 5);
    EXPECT_EQ(frame->Session().ShownStates()[kChannelsOn], 0);
}

// A hand-edited configuration: once the window is up, one box lists every
// value the start had to change, and the values used are the changed ones.
TEST_F(Frame, TellsOnceWhatTheStartChangedInTheConfiguration) {
    frame.reset();
    const QString config = home.path() + "/documents/Ondx/Ondrix.cfg";
    ASSERT_TRUE(QDir().mkpath(home.path() + "/documents/Ondx"));
    test::WriteText(config.toStdString(),
                    "[Main]\nModules=99999999999\n[AcqAndTrig]\nFrameLen=100\nPreTrig=0\n"
                    "PostTrig=100\nTrigIdleTime=-5\n");
    OpenFrame();
    EXPECT_TRUE(prompt.ShownTexts().empty()) << "told only once the window is up";
    QCoreApplication::processEvents();
    ASSERT_EQ(prompt.ShownTexts(),
              std::vector<std::string>{
                  "These values of the configuration file cannot be used as written:\n"
                  "Main Modules=99999999999: outside 0 ... 76; using 76\n"
                  "AcqAndTrig FrameLen=100: records must hold whole samples at every rate; "
                  "using 125 ms\n"
                  "AcqAndTrig PostTrig=100: pre- and post-trigger must add up to the record "
                  "length of 125 ms; using 125 ms\n"
                  "AcqAndTrig TrigIdleTime=-5: outside 0 ... 10000; using 0 ms"});
    EXPECT_EQ(prompt.ShownCaptions(), std::vector<std::string>{"Ondrix"});
    EXPECT_EQ(prompt.ShownIcons(), std::vector<PromptIcon>{PromptIcon::Information});
    EXPECT_EQ(frame->HardwarePanel()->Model().Modules(), 76);
    EXPECT_EQ(ProgramSettings::Instance().AcqAndTrig.FrameLen, 125);
    Tick(3);
    EXPECT_EQ(prompt.ShownTexts().size(), 1u);
}

TEST_F(Frame, RefusesToCloseWhileRunning) {
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    Tick(2);
    ASSERT_TRUE(Running());
    EXPECT_FALSE(CloseFrame());
    EXPECT_EQ(prompt.ShownTexts(),
              std::vector<std::string>{"Can't close running program. \n  Stop First!!! "});
    EXPECT_TRUE(Running());
    Stop();
    // Go opened an oscilloscope view: it closes first, then the frame.
    EXPECT_FALSE(CloseFrame());
    QTRY_VERIFY_WITH_TIMEOUT(frame->Closed(), 10000);
}

TEST_F(Frame, KeepsAWritableFileWhenTheOperatorSaysNo) {
    ASSERT_TRUE(frame->RunCommand(kCmdNew));
    ASSERT_EQ(SessionInternals::File(frame->Session()).State(), BdfFileState::Writing);
    EXPECT_TRUE(frame->windowTitle().endsWith(" - Ondrix"));
    prompt.answers = {PromptAnswer::No};
    EXPECT_FALSE(CloseFrame());
    EXPECT_EQ(prompt.AskedTexts(), std::vector<std::string>{"Close file?"});
    EXPECT_EQ(SessionInternals::File(frame->Session()).State(), BdfFileState::Writing);
    // Yes this time; the snapshot view New opened closes first, then the frame.
    CloseFrame();
    EXPECT_EQ(SessionInternals::File(frame->Session()).State(), BdfFileState::None);
    QTRY_VERIFY_WITH_TIMEOUT(frame->Closed(), 10000);
}

TEST_F(Frame, ClosesItsViewsBeforeItself) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(frame->RunCommand(kCmdNewOscilloscope));
    ASSERT_EQ(frame->Views().Size(), 3);
    EXPECT_FALSE(frame->StateOf(kCmdOpenConfiguration).enabled);
    EXPECT_FALSE(CloseFrame());
    QTRY_VERIFY_WITH_TIMEOUT(frame->Closed(), 10000);
    EXPECT_TRUE(frame->Views().Empty());
    EXPECT_EQ(frame->Views().LastNumber(ViewKind::Oscilloscope), 0);
}

TEST_F(Frame, WritesThePanelKeysAtExit) {
    frame->HardwarePanel()->ModulesBox().setValue(5);
    frame->HardwarePanel()->DecimationBox().setCurrentIndex(3);
    ASSERT_TRUE(CloseFrame());
    const ProfileFile config(ProgramSettings::Instance().ConfigPath);
    EXPECT_EQ(config.ReadInt("Main", "Modules", -1), 5);
    EXPECT_EQ(config.ReadInt("Main", "DecIdx", -1), 3);
    EXPECT_EQ(config.ReadInt("Main", "Touch", -1), 0);
    EXPECT_EQ(config.ReadInt("Main", "TrigDec", -1), 0);  // read as 0 from a file without it
}

// Refused onto the current file, Save Configuration As leaves that file as it
// is; a copy elsewhere gets the panel's keys.
TEST_F(Frame, SaveConfigurationAsWritesThePanelKeysIntoTheCopyOnly) {
    const std::string current = ProgramSettings::Instance().ConfigPath;
    const std::string before = "[Main]\nModules=2\n";
    WriteText(current, before);
    frame->HardwarePanel()->ModulesBox().setValue(5);

    frame->SaveConfigurationTo(current);
    EXPECT_EQ(prompt.ShownTexts(), std::vector<std::string>{"Can't rewrite file onto itself"});
    EXPECT_EQ(ReadText(current), before);

    const std::string copy = (home.path() + "/copy.cfg").toStdString();
    frame->SaveConfigurationTo(copy);
    EXPECT_EQ(ProfileFile(copy).ReadInt("Main", "Modules", -1), 5);
    EXPECT_EQ(ReadText(current), before);
}

TEST_F(Frame, DockAndCascadeAllDocksFloatingViewsThenCascadesThem) {
    // Room for the windows' smallest size.
    frame->resize(1600, 1000);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(frame->RunCommand(kCmdNewOscilloscope));
    ASSERT_EQ(frame->Views().Size(), 2);
    CTraceWnd* floating = Oscilloscope(1)->TraceWindow();
    floating->ToggleDock();
    ASSERT_TRUE(floating->isWindow());
    ASSERT_EQ(frame->Views().FloatingViews().size(), 1u);
    // Where the operator moved it while it floated.
    floating->setGeometry(300, 200, 500, 400);
    QCoreApplication::processEvents();  // the view area's final size
    const ViewRect floatedAt = floating->FloatingRect();

    ASSERT_TRUE(frame->RunCommand(kCmdDockAndCascadeAll));
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->Views().FloatingViews().empty());
    auto* area = frame->findChild<QMdiArea*>("viewArea");
    ASSERT_NE(area, nullptr);
    const QSize client = area->viewport()->size();
    // Each one a step lower and further left than the one before, all the
    // same size, the last one at the left edge.
    const QRect expected[] = {
        QRect(40, 0, client.width() - 40, client.height() - 22),
        QRect(0, 22, client.width() - 40, client.height() - 22),
    };
    for (size_t i = 0; i < 2; ++i) {
        CTraceWnd* window = Oscilloscope(i)->TraceWindow();
        EXPECT_TRUE(window->Docked()) << i;
        EXPECT_FALSE(window->isWindow()) << i;
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(sub, nullptr) << i;
        EXPECT_EQ(sub->mdiArea(), area) << i;
        EXPECT_TRUE(sub->isVisible()) << i;
        EXPECT_EQ(sub->geometry(), expected[i]) << i;
    }
    // It remembers where it floated, as its own dock button makes it do.
    EXPECT_EQ(floating->FloatingRect(), floatedAt);
    floating->ToggleDock();
    ASSERT_TRUE(floating->isWindow());
    EXPECT_EQ(floating->FloatingRect(), floatedAt);
}

// What the oscilloscope shows of its traces: the plot without the labels,
// the trigger strip, the background, the grey lines and the cursor.
QImage TracePixels(COscBar& bar) {
    const ViewColors colors = ViewColors::From(ProgramSettings::Instance());
    const QRgb plain[] = {ToRgb(colors.background), ToRgb(colors.bipolarBackground),
                          ToRgb(TraceRenderer::kGrey), ToRgb(TraceRenderer::kCursor)};
    QImage traces;
    {
        std::lock_guard lock(bar.Screen()->viewLock);
        const TraceRenderer& renderer = bar.Screen()->renderer;
        const int right = TraceRenderer::kMargin + renderer.PlotWidth();
        const int bottom = renderer.Height() - TriggerStrip::kHeight;
        if (right <= TraceRenderer::kLabelWidth || bottom <= 0) return {};
        traces =
            renderer.Window()
                .copy(TraceRenderer::kLabelWidth, 0, right - TraceRenderer::kLabelWidth, bottom)
                .convertToFormat(QImage::Format_RGB32);
    }
    for (int y = 0; y < traces.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(traces.scanLine(y));
        for (int x = 0; x < traces.width(); ++x) {
            if (std::find(std::begin(plain), std::end(plain), row[x]) != std::end(plain)) {
                row[x] = 0xFF000000u;
            }
        }
    }
    return traces;
}

bool Blank(const QImage& traces) {
    for (int y = 0; y < traces.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(traces.constScanLine(y));
        for (int x = 0; x < traces.width(); ++x) {
            if (row[x] != 0xFF000000u) return false;
        }
    }
    return true;
}

// After Go the view Go opened shows traces, and they move as cycles come in.
// The view thread shows them at the pace of its clock: poll, cycle by cycle.
TEST_F(Frame, TracesMoveAfterGo) {
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    ASSERT_EQ(frame->Views().Size(), 1);
    COscBar* bar = Oscilloscope(0);
    ASSERT_NE(bar, nullptr);
    // The program's defaults show no channel: the channels switched on are
    // picked on the display grid, as clicks on its cells do.
    for (int i = 0; i < kChannelsOn; ++i) bar->DisplayGrid()->Selection()[i] = 255;
    emit bar->DisplayGrid()->Notify(0);
    // A bound for a hung view, far beyond what the screen needs.
    constexpr int kPolls = 2000;
    const auto tick = [this] { Tick(); };
    QImage first;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            first = TracePixels(*bar);
            return !first.isNull() && !Blank(first);
        },
        tick, kPolls, 20))
        << "no trace reached the screen";
    QImage later;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            later = TracePixels(*bar);
            return later != first;
        },
        tick, kPolls, 20))
        << "the traces stand still";
    EXPECT_FALSE(Blank(later));
    Stop();
}

// Whether row `input` of a view's trigger strip shows `colour` anywhere.
bool StripShows(COscBar& bar, int input, uint32_t colour) {
    std::lock_guard lock(bar.Screen()->viewLock);
    const TraceRenderer& renderer = bar.Screen()->renderer;
    const QImage& window = renderer.Window();
    const int y = TriggerStrip::RowY(renderer.Height(), input);
    if (y < 0 || y >= window.height()) return false;
    const int right = std::min(window.width(), TraceRenderer::kMargin + renderer.PlotWidth());
    for (int x = TraceRenderer::kLabelWidth; x < right; ++x) {
        if (window.pixel(x, y) == ToRgb(colour)) return true;
    }
    return false;
}

// The simulator holds inputs 1 and 3 low. A new view draws the strip in the
// configured colours; applied on the trigger page while the view runs,
// input 1's new colour and input 3 made active low reach the strip of the
// blocks drawn after it.
TEST_F(Frame, TheTriggerPagesApplyReachesARunningViewsStrip) {
    ProgramSettings& settings = ProgramSettings::Instance();
    // The settings are the program's own: put back for the tests after this one.
    struct Restore {
        ProgramSettings& s;
        uint16_t act = s.TrigAct;
        std::array<uint32_t, 16> colors = s.TrigColors;
        ~Restore() {
            s.TrigAct = act;
            s.TrigColors = colors;
        }
    } restore{settings};
    settings.TrigAct = 0xFFFC;
    settings.TrigColors[1] = 0x00FF8000;
    settings.TrigColors[3] = 0x000080FF;
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    COscBar* bar = Oscilloscope(0);
    ASSERT_NE(bar, nullptr);
    constexpr int kPolls = 2000;  // a bound for a hung view only
    const auto tick = [this] { Tick(); };
    ASSERT_TRUE(test::WaitUntil([&] { return StripShows(*bar, 1, 0x00FF8000); }, tick, kPolls, 20))
        << "no trigger strip reached the screen";
    EXPECT_FALSE(StripShows(*bar, 3, 0x000080FF));

    // Through the frame's own settings sheet, as the operator changes them.
    ASSERT_TRUE(frame->RunCommand(kCmdSettings));
    SettingsSheet* sheet = frame->Sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->PageCount(), 7);
    sheet->SelectPage(3);
    auto* page = qobject_cast<TriggerViewPage*>(sheet->Page(3));
    ASSERT_NE(page, nullptr);
    chooser.color = 0x00123456;
    emit page->Swatch(1).Clicked();
    page->LevelButton(3).click();
    sheet->accept();
    ASSERT_FALSE(sheet->isVisible());
    EXPECT_TRUE(test::WaitUntil(
        [&] { return StripShows(*bar, 1, 0x00123456) && StripShows(*bar, 3, 0x000080FF); }, tick,
        kPolls, 20))
        << "the strip kept the old trigger settings";
    Stop();
}

int32_t Get24(const uint8_t* at) {
    const int32_t v = at[0] | (at[1] << 8) | (at[2] << 16);
    return (v << 8) >> 8;
}

// The number entries follow one locale, not the environment's: a frame made
// while the default locale writes other digits still shows Latin ones.
TEST_F(Frame, EntriesShowNumbersOneWayWhateverTheLocale) {
    frame.reset();
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ASSERT_NE(QLocale().toString(2), "2");  // the stand-in writes other digits
    OpenFrame();
    Tick(3);
    QSpinBox& modules = frame->HardwarePanel()->ModulesBox();
    modules.setValue(12);
    EXPECT_EQ(modules.text().toStdString(), "12");
    EXPECT_EQ(QLocale().toString(1234.5).toStdString(), "1234.5");
}

// Under a comma-decimal locale, as the toolkit sets it from a de_DE
// environment: a file of 500-ms records says "0.500", opens, and verifies
// with the file tool started in the same environment.
TEST_F(Frame, RecordsWithAPointInItsHeaderUnderACommaLocale) {
    std::string why;
    const std::optional<std::string> folder = test::CommaLocale::Folder(why);
    if (!folder) GTEST_SKIP() << why;
    test::ScopedCommaLocale comma(*folder);
    ASSERT_TRUE(comma.Set());
    ProgramSettings& settings = ProgramSettings::Instance();
    const AcqAndTrigSettings before = settings.AcqAndTrig;
    struct Restore {
        ProgramSettings& settings;
        AcqAndTrigSettings value;
        ~Restore() { settings.AcqAndTrig = value; }
    } restore{settings, before};
    settings.AcqAndTrig.FrameLen = 500;
    settings.AcqAndTrig.PostTrig = 500;
    settings.AcqAndTrig.Normalise();

    RecordThroughCommands(3);
    ASSERT_FALSE(dialogs.chosen.empty());

    BdfFile file(ProgramSettings::Instance());
    const BdfOpenResult opened = ReviewOpener::Open(file, dialogs.chosen, prompt);
    ASSERT_TRUE(opened.Ok()) << opened.message;
    EXPECT_EQ(file.MainHeader().Text(BdfMainField::Duration), "0.500   ");
    EXPECT_EQ(file.RecordMs(), 500);
    EXPECT_GE(opened.recordsFound, 4);
    file.Close();

    QProcess verify;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [key, value] : test::CommaLocale::Environment(*folder)) {
        env.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    verify.setProcessEnvironment(env);
    verify.start(ONDRIX_BIN_DIR "/ondrix-bdf", {"verify", QString::fromStdString(dialogs.chosen)});
    ASSERT_TRUE(verify.waitForFinished(60000)) << verify.errorString().toStdString();
    const std::string out = verify.readAllStandardOutput().toStdString();
    EXPECT_EQ(verify.exitCode(), 0) << out << verify.readAllStandardError().toStdString();
    EXPECT_NE(out.find("record of 0.500 s (500 ms)"), std::string::npos) << out;
}

int64_t Frame::StartRecording() {
    EXPECT_TRUE(frame->RunCommand(kCmdNew));
    // New tells the panel the mode again; its channel counts arrive first.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->RunCommand(kCmdGo));
    Tick(2);
    EXPECT_TRUE(frame->RunCommand(kCmdManualWrite));
    return sim.Frame();
}

int64_t Frame::RecordThroughCommands(int seconds) {
    const int64_t written = StartRecording();
    for (int i = 0; i < seconds * 2048 / kFramesPerCycle; ++i) Tick();
    Stop();
    EXPECT_TRUE(frame->RunCommand(kCmdClose));
    EXPECT_TRUE(prompt.ShownTexts().empty());
    return written;
}

void Frame::RecordAndCompare() {
    ExpectTheSimulatorsFile(RecordThroughCommands(10));
}

void Frame::ExpectTheSimulatorsFile(int64_t written, int64_t records) {
    ASSERT_FALSE(dialogs.chosen.empty());

    BdfFile file(ProgramSettings::Instance());
    // Opening it for review marks the program's file state; the next test's
    // window must start without a file.
    struct CloseAtEnd {
        BdfFile& file;
        ~CloseAtEnd() { file.Close(); }
    } closeAtEnd{file};
    const BdfOpenResult opened = ReviewOpener::Open(file, dialogs.chosen, prompt);
    ASSERT_TRUE(opened.Ok()) << opened.message;
    EXPECT_EQ(opened.headerRecordCount, opened.recordsFound);
    ASSERT_GE(opened.recordsFound, 4);
    if (records >= 0) {
        EXPECT_EQ(opened.recordsFound, records);
    }
    // The file tool finds the header and the records consistent too.
    QProcess verify;
    verify.start(ONDRIX_BIN_DIR "/ondrix-bdf", {"verify", QString::fromStdString(dialogs.chosen)});
    ASSERT_TRUE(verify.waitForFinished(60000)) << verify.errorString().toStdString();
    EXPECT_EQ(verify.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardOutput().toStdString()
                                    << verify.readAllStandardError().toStdString();
    const auto& channels = file.Channels();
    ASSERT_EQ(channels.size(), static_cast<size_t>(kChannelsOn));

    std::vector<uint8_t> bytes(static_cast<size_t>(file.TotalSamples()) * 3);
    RecordSlot slot;
    slot.buffer = bytes.data();
    ASSERT_TRUE(file.ReadRecord(0, slot));
    // The stretch starts at the first frame after Manual Write; find it.
    auto value = [&](int word, int64_t f) {
        const uint32_t w = sim.Word(word, f);
        return word == 1 ? static_cast<int32_t>((w >> 8) & 0xFFFF) : static_cast<int32_t>(w) >> 8;
    };
    int64_t first = -1;
    for (int64_t f = written - 4 * kFramesPerCycle; f < written + 4 * kFramesPerCycle; ++f) {
        bool all = true;
        for (size_t c = 0; c < channels.size() && all; ++c) {
            all = Get24(bytes.data() + channels[c].offset * 3) ==
                  value(2 + channels[c].channelIndex, f);
        }
        if (all) {
            first = f;
            break;
        }
    }
    ASSERT_GE(first, 0) << "the first record matches no frame near Manual Write";
    int64_t f0 = first;
    for (int64_t k = 0; k < opened.recordsFound; ++k) {
        ASSERT_TRUE(file.ReadRecord(k, slot));
        for (size_t c = 0; c < channels.size(); ++c) {
            for (int i = 0; i < channels[c].samplesPerRecord; ++i) {
                ASSERT_EQ(Get24(bytes.data() + (channels[c].offset + i) * 3),
                          value(2 + channels[c].channelIndex, f0 + i))
                    << "record " << k << " channel " << c << " sample " << i;
            }
        }
        for (int i = 0; i < file.StatusSamplesPerRecord(); ++i) {
            ASSERT_EQ(Get24(bytes.data() + (file.StatusOffset() + i) * 3) & 0xFFFF,
                      value(1, f0 + i) & 0xFFFF)
                << "record " << k << " status " << i;
        }
        f0 += channels[0].samplesPerRecord;
    }
}

TEST_F(Frame, RecordsTheSimulatorThroughItsCommands) {
    RecordAndCompare();
}

// ---- the toolbar's icons and the recording pane ----------------------------------

// The shipped icons draw (no theme here), and the two that decide whether
// anything reaches the file look nothing alike: Manual Write is the record
// button, Write disable a crossed-out pen that shows when it is on.
TEST_F(Frame, ToolbarButtonsDrawAndRecordIsTheRecordButton) {
    auto image = [](const QIcon& icon, QIcon::State state = QIcon::Off) {
        return icon.pixmap(QSize(24, 24), QIcon::Normal, state).toImage();
    };
    for (const QAction* action : frame->ToolBar().actions()) {
        if (action->isSeparator()) continue;
        EXPECT_FALSE(image(action->icon()).isNull()) << action->toolTip().toStdString();
    }
    const QIcon record = frame->Action(kCmdManualWrite)->icon();
    const QIcon disable = frame->Action(kCmdWriteDisable)->icon();
    EXPECT_EQ(image(record), image(QIcon(ToolbarIcon::ShippedPath("media-record"))));
    EXPECT_NE(image(disable), image(record));
    EXPECT_NE(image(disable, QIcon::On), image(disable, QIcon::Off));
    EXPECT_TRUE(frame->Action(kCmdWriteDisable)->isCheckable());
}

// What becomes of the signal, told from the engine's state as the operator
// left it: each row is a run made through the commands.
TEST_F(Frame, TheRecordingPaneTellsWhatBecomesOfTheSignal) {
    ProgramSettings& settings = ProgramSettings::Instance();
    struct Restore {
        ProgramSettings& settings;
        AcqAndTrigSettings value;
        ~Restore() { settings.AcqAndTrig = value; }
    } restore{settings, settings.AcqAndTrig};
    constexpr uint16_t kSilentInput = 0x8000;  // the simulator never raises it
    const struct {
        const char* state;  // empty: no pane
        int acqMode;
        uint16_t gateHi;
        uint16_t trigger;
        bool newFile;
        bool go;
        std::vector<int> commands;  // after Go and two cycles
    } cases[] = {
        {"", 0, 0, 0, false, false, {}},
        {"stopped", 0, 0, 0, true, false, {}},
        {"paused", 0, 0, 0, true, true, {}},
        {"writing", 0, 0, 0, true, true, {kCmdManualWrite}},
        {"writing disabled", 0, 0, 0, true, true, {kCmdManualWrite, kCmdWriteDisable}},
        {"writing", 0, 0, 0, true, true, {kCmdManualWrite, kCmdWriteDisable, kCmdWriteDisable}},
        {"paused", 0, 0, 0, true, true, {kCmdManualWrite, kCmdPause}},
        {"waiting for a trigger", 1, 0, kSilentInput, true, true, {}},
        {"paused", 1, 0, kSilentInput, true, true, {kCmdPause}},
        {"writing", 1, 0, kSilentInput, true, true, {kCmdManualWrite}},
        {"waiting for the gate", 0, kSilentInput, 0, true, true, {}},
    };
    for (const auto& c : cases) {
        std::string situation = std::string(c.state) + " after";
        for (const int id : c.commands) situation += " " + std::to_string(id);
        SCOPED_TRACE(situation);
        settings.AcqAndTrig = restore.value;
        settings.AcqAndTrig.AcqMode = c.acqMode;
        settings.AcqAndTrig.Gate0Hi = c.gateHi;
        settings.AcqAndTrig.TrigLoHi = c.trigger;
        if (c.newFile) {
            ASSERT_TRUE(frame->RunCommand(kCmdNew));
            QCoreApplication::processEvents();
        }
        if (c.go) {
            ASSERT_TRUE(frame->RunCommand(kCmdGo));
            Tick(2);
        }
        for (const int id : c.commands) {
            ASSERT_TRUE(frame->RunCommand(id));
            Tick(2);
        }
        frame->ShowRecording();
        const QLabel& pane = frame->StatusPanes().RecordingPane();
        const std::string text = pane.text().toStdString();
        if (*c.state == '\0') {
            EXPECT_TRUE(pane.isHidden()) << text;
        } else {
            EXPECT_FALSE(pane.isHidden());
            const std::string name =
                QFileInfo(QString::fromStdString(dialogs.chosen)).fileName().toStdString();
            EXPECT_EQ(text.rfind(std::string(c.state) + "  " + name + "  ", 0), 0u) << text;
        }
        if (Running()) Stop();
        if (c.newFile) {
            ASSERT_TRUE(frame->RunCommand(kCmdClose));
        }
        EXPECT_TRUE(pane.isHidden());
        // Write disable outlives the file; the next run starts without it.
        if (frame->Session().Engine().writeDisabled) frame->Session().ToggleWriteDisabled();
        // Go opened a view; Close lets it go a little later.
        test::WaitUntil([this] { return frame->Views().Empty(); }, 1000);
        EXPECT_TRUE(prompt.ShownTexts().empty()) << prompt.ShownTexts().front();
    }
}

// The pane counts the records on disk and the file's size as the disk has
// it, and tells the recording time the free space holds at the file's rate;
// under ten minutes it turns orange and the operator is told once per file.
TEST_F(Frame, TheRecordingPaneTellsTheTimeTheDiskHolds) {
    const QLabel& pane = frame->StatusPanes().RecordingPane();
    auto refreshes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
            frame->ShowRecording();
        }
    };
    auto orange = [&] { return PaneColors::Shown(pane) == PaneColors::Orange(); };
    StartRecording();
    for (int i = 0; i < 1000 && frame->Session().File().records < 3; ++i) Tick();
    const BdfFile& file = SessionInternals::File(frame->Session());
    const double bytesPerSecond = file.TotalSamples() * 3 / file.RecordSeconds();
    ASSERT_GT(bytesPerSecond, 0);
    EXPECT_EQ(freeSpace.asked, dialogs.chosen);
    // Half a second over, so that rounding never takes a second off.
    auto room = [&](int seconds) { return std::llround(bytesPerSecond * (seconds + 0.5)); };

    // With the disk's writer idle, what the pane counts is what the file holds.
    test::WaitUntil([&] { return file.QueuedRecords() == 0; });
    freeSpace.bytes = room(2 * 3600 + 5 * 60 + 30);
    frame->ShowRecording();
    const int64_t records = file.RecordCount();
    const std::string onDisk =
        RecordingProgress::BytesText(QFileInfo(QString::fromStdString(dialogs.chosen)).size());
    EXPECT_NE(pane.text().toStdString().find("  " + std::to_string(records) + " records  "),
              std::string::npos)
        << pane.text().toStdString();
    EXPECT_NE(pane.text().toStdString().find("  " + onDisk + "  disk: 2 h 5 min left"),
              std::string::npos)
        << pane.text().toStdString() << " on disk " << onDisk;
    EXPECT_FALSE(orange());

    // Nine minutes: orange, told once however often the pane is refreshed.
    freeSpace.bytes = room(9 * 60);
    refreshes(5);
    EXPECT_TRUE(orange());
    EXPECT_NE(pane.text().toStdString().find("disk: 9 min 0 s left"), std::string::npos)
        << pane.text().toStdString();
    ASSERT_EQ(prompt.ShownTexts().size(), 1u);
    EXPECT_EQ(prompt.ShownIcons().at(0), PromptIcon::Warning);
    EXPECT_NE(prompt.ShownTexts().at(0).find("9 min 0 s"), std::string::npos)
        << prompt.ShownTexts().at(0);

    // Space comes back: the colour goes; gone again: no second message.
    freeSpace.bytes = room(3600);
    refreshes(2);
    EXPECT_FALSE(orange());
    freeSpace.bytes = 0;
    refreshes(2);
    EXPECT_TRUE(orange());
    EXPECT_EQ(prompt.ShownTexts().size(), 1u);

    // Free space unknown: told as such, no warning.
    freeSpace.bytes.reset();
    frame->ShowRecording();
    EXPECT_FALSE(orange());
    EXPECT_NE(pane.text().toStdString().find("disk: ? left"), std::string::npos);

    // A new file on the low disk is told again.
    freeSpace.bytes = 0;
    Stop();
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
    EXPECT_TRUE(pane.isHidden());
    EXPECT_FALSE(orange());
    ASSERT_TRUE(frame->RunCommand(kCmdNew));
    EXPECT_FALSE(pane.isHidden());
    EXPECT_TRUE(orange());
    EXPECT_EQ(prompt.ShownTexts().size(), 2u);
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
}

// The live streams' panes in a few words: the signal stream's subscribers
// and what slow ones lost, why it did not open while running, and the
// markers of the followed stream with those the file took.
TEST(StreamPanes, TellTheStreamsAndTheMarkersInAFewWords) {
    using State = AcquisitionSession::LiveStreamState;
    auto publishing = [](int subscribers, uint64_t dropped) {
        State state;
        state.publishing = true;
        state.name = "Ondrix";
        state.subscribers = subscribers;
        state.dropped = dropped;
        state.published = 4096;
        return state;
    };
    auto following = [](State state, bool connected, int64_t received, int64_t written,
                        std::string error = {}) {
        state.markerQuery = "type='Markers'";
        state.markersConnected = connected;
        state.markerStream = connected ? "MyStimuli" : "";
        state.markersReceived = received;
        state.markersWritten = written;
        state.markerError = std::move(error);
        return state;
    };
    State failed;
    failed.error = "The live stream could not be opened: no free port.";
    const std::string published =
        "Streams \"Ondrix\" and \"Ondrix-Triggers\" on this machine\n4096 samples published";
    const std::string searching = "Looking for a marker stream: type='Markers'";
    const std::string from = "Markers from \"MyStimuli\"\nQuery: type='Markers'";
    const struct {
        const char* situation;
        State state;
        bool running;
        std::string streams, streamsTip, markers, markersTip;
    } cases[] = {
        {"off", State{}, false, "", "", "", ""},
        {"off while running", State{}, true, "", "", "", ""},
        {"not opened, running", failed, true, "LSL: not open", failed.error, "", ""},
        {"not opened, stopped", failed, false, "", "", "", ""},
        {"no subscriber", publishing(0, 0), true, "LSL: 0 subscribers", published, "", ""},
        {"one subscriber", publishing(1, 0), true, "LSL: 1 subscriber", published, "", ""},
        {"some lost", publishing(2, 37), true, "LSL: 2 subscribers \u00b7 37 lost", published, "",
         ""},
        {"markers searched", following(State{}, false, 0, 0), false, "", "", "Markers: searching",
         searching},
        {"markers followed", following(State{}, true, 12, 10), false, "", "",
         "Markers: 12 (10 in file)", from},
        {"markers followed, none written", following(publishing(1, 0), true, 3, 0), true,
         "LSL: 1 subscriber", published, "Markers: 3 (0 in file)", from},
        {"marker stream gone", following(State{}, false, 5, 5), true, "", "",
         "Markers: 5 (5 in file)", searching},
        {"markers refused", following(State{}, false, 0, 0, "No marker stream can be followed."),
         true, "", "", "Markers: not followed", "No marker stream can be followed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        const CStatusPanes::StreamTexts texts = CStatusPanes::StreamPaneTexts(c.state, c.running);
        EXPECT_EQ(texts.streams.toStdString(), c.streams);
        EXPECT_EQ(texts.streamsTip.toStdString(), c.streamsTip);
        EXPECT_EQ(texts.markers.toStdString(), c.markers);
        EXPECT_EQ(texts.markersTip.toStdString(), c.markersTip);
    }
}

// The streams' pane follows the session: hidden while the stream is off,
// the signal stream's subscribers while a run publishes it, hidden again
// once it stops.
TEST_F(Frame, TheStreamsPaneTellsThePublishedStreamWhileItRuns) {
    ProgramSettings& settings = ProgramSettings::Instance();
    struct Restore {
        ProgramSettings& settings;
        ~Restore() { settings.LslOutlet = 0; }
    } restore{settings};
    const QString name = QString("OndrixFrame%1").arg(::getpid());
    const QLabel& streams = frame->StatusPanes().StreamsPane();
    const QLabel& markers = frame->StatusPanes().MarkersPane();
    frame->ShowStreams();
    EXPECT_TRUE(streams.isHidden());
    for (const int outlet : {0, 1}) {
        SCOPED_TRACE(outlet);
        settings.LslOutlet = outlet;
        settings.LslName = name.toStdString();
        ASSERT_TRUE(frame->RunCommand(kCmdGo));
        Tick(2);
        frame->Session().WaitUntilPublished();
        frame->ShowStreams();
        const AcquisitionSession::LiveStreamState state = frame->Session().Streams();
        ASSERT_EQ(state.publishing, outlet == 1) << state.error;
        if (outlet == 0) {
            EXPECT_TRUE(streams.isHidden());
        } else {
            EXPECT_FALSE(streams.isHidden());
            EXPECT_TRUE(streams.text().startsWith("LSL: ")) << streams.text().toStdString();
            const CStatusPanes::StreamTexts texts = CStatusPanes::StreamPaneTexts(state, true);
            EXPECT_EQ(streams.text(), texts.streams);
            EXPECT_EQ(streams.toolTip(), Qt::convertFromPlainText(texts.streamsTip));
            EXPECT_GT(state.published, 0);
            EXPECT_EQ(texts.streamsTip, QString("Streams \"%1\" and \"%1-Triggers\" on this "
                                                "machine\n%2 samples published")
                                            .arg(name)
                                            .arg(state.published));
        }
        EXPECT_TRUE(markers.isHidden()) << "no marker stream asked for";
        Stop();
        frame->ShowStreams();
        EXPECT_TRUE(streams.isHidden());
    }
    EXPECT_TRUE(prompt.ShownTexts().empty()) << prompt.ShownTexts().front();
}

// An amplifier already in mode 0 when the window opens: its status bits are
// those the engine starts from, yet the window must show it and record it.
class FrameAtModeZero : public Frame {
  protected:
    void SetUp() override {
        startMode = 0;
        Frame::SetUp();
    }
};

TEST_F(FrameAtModeZero, ShowsTheModeAtOnce) {
    EXPECT_EQ(frame->StatusPanes().Power().text().toStdString(), "Power ON");
    EXPECT_TRUE(frame->HardwarePanel()->ModeText().startsWith("Mode \n0\nFrequency 2048 Hz"))
        << frame->HardwarePanel()->ModeText().toStdString();
    EXPECT_EQ(frame->PanelTabs().tabText(0).toStdString(), "Hardware");
}

TEST_F(FrameAtModeZero, RecordsEverySample) {
    RecordAndCompare();
}

// ---- a disk that takes its time ------------------------------------------------

// The first record's sync is held on a latch; the window must go on meanwhile.
class FrameWithSlowDisk : public Frame {
  protected:
    // The `holdAt`-th record's sync is held.
    explicit FrameWithSlowDisk(int holdAt = 1) : io{holdAt} {}

    void SetUp() override {
        Frame::SetUp();
        if (HasFatalFailure()) return;
        SessionInternals::File(frame->Session()).SetFileIo(io);
    }
    // The file waits for its writer when the window goes.
    void TearDown() override {
        io.Release();
        Frame::TearDown();
    }

    // New, Go, Manual Write, then cycles until the writer is held in the
    // first record's sync, then `seconds` more of signal. The simulator's
    // frame at Manual Write.
    int64_t RecordWhileHeld(int seconds) {
        const int64_t written = StartRecording();
        for (int i = 0; i < 1000 && frame->Session().QueuedRecords() == 0; ++i) Tick();
        io.WaitHeld();
        for (int i = 0; i < seconds * 2048 / kFramesPerCycle; ++i) Tick();
        return written;
    }

    QString Message() { return frame->StatusPanes().MessagePane().text(); }

    // Records waiting for the disk once the recording thread has taken every
    // batch the cycles posted: with the disk held, a count that stays put.
    int64_t Queued() {
        SessionInternals::File(frame->Session()).WaitForBatches();
        return frame->Session().QueuedRecords();
    }

    // Serves the window's events until `done`; false if it never is.
    template <class Done>
    static bool Serve(Done done) {
        return test::WaitUntil(done);
    }

    // Once the waiting box is up: notes what it shows, tries Escape on it,
    // then lets the writer go.
    struct BoxSeen {
        bool up = false;
        QString label;
        bool cancelButton = true;
        bool stayedAfterEscape = false;
    };
    void ReleaseOnceTheBoxIsUp(BoxSeen& seen) {
        auto* watch = new QTimer(frame.get());
        QObject::connect(watch, &QTimer::timeout, frame.get(), [this, watch, &seen] {
            auto* box = frame->findChild<QProgressDialog*>("recordDrainDialog");
            if (box == nullptr || !box->isVisible()) return;
            watch->stop();
            seen.up = true;
            seen.label = box->labelText();
            seen.cancelButton = box->findChild<QPushButton*>() != nullptr;
            QTest::keyClick(box, Qt::Key_Escape);
            seen.stayedAfterEscape = box->isVisible();
            io.Release();
        });
        watch->start(10);
    }

    test::HeldSyncIo io;
};

// The oscilloscope's pages go on while the disk holds the first record, and
// nothing counts before it is on disk.
TEST_F(FrameWithSlowDisk, ALiveViewKeepsMovingWhileTheDiskIsHeld) {
    const uint64_t failedBefore = SessionInternals::Engine(frame->Session()).FailedCycles();
    RecordWhileHeld(1);
    // New opened a snapshot view and Go the one live view.
    std::vector<COscBar*> live;
    for (size_t k = 0; k < static_cast<size_t>(frame->Views().Size()); ++k) {
        if (COscBar* osc = Oscilloscope(k)) live.push_back(osc);
    }
    ASSERT_EQ(live.size(), 1u);
    COscBar* bar = live[0];
    auto pos = [bar] {
        std::lock_guard lock(bar->Screen()->viewLock);
        return bar->Screen()->renderer.Pos();
    };
    const int64_t before = pos();
    const int64_t queuedBefore = Queued();
    // Ten seconds of signal, then the view's clock until it has shown more.
    for (int i = 0; i < 10 * 2048 / kFramesPerCycle; ++i) {
        Tick();
        QTest::qWait(5);
    }
    test::WaitUntil([&] { return pos() > before; }, [this] { Tick(); }, 2000, 20);
    EXPECT_GT(pos(), before) << "the view stood still";
    EXPECT_TRUE(io.Held());
    EXPECT_GE(Queued(), queuedBefore + 9);
    EXPECT_EQ(frame->Session().File().records, 0);
    EXPECT_EQ(SessionInternals::Engine(frame->Session()).FailedCycles(), failedBefore)
        << SessionInternals::Engine(frame->Session()).LastError();
    EXPECT_TRUE(Running());
    EXPECT_TRUE(prompt.ShownTexts().empty());
    io.Release();
    Stop();
}

// The message pane counts the records waiting for the disk, then shows what
// it showed before.
TEST_F(FrameWithSlowDisk, TheStatusBarTellsTheRecordsWaitingForTheDisk) {
    ASSERT_EQ(Message().toStdString(), "Ready");
    RecordWhileHeld(5);
    Stop();
    const int64_t queued = Queued();
    ASSERT_GE(queued, 5);
    const std::string waiting = "Writing " + std::to_string(queued) + " records to the disk\u2026";
    EXPECT_TRUE(Serve([&] { return Message().toStdString() == waiting; }))
        << Message().toStdString();
    io.Release();
    EXPECT_TRUE(Serve([&] { return Message() == "Ready"; })) << Message().toStdString();
    EXPECT_EQ(frame->Session().QueuedRecords(), 0);
    EXPECT_EQ(frame->Session().File().records, queued);
    EXPECT_EQ(CStatusPanes::WritingText(1).toStdString(), "Writing 1 record to the disk\u2026");
}

// Close while the disk holds the records: the waiting box counts them and
// cannot be left; once they are written the file is complete.
TEST_F(FrameWithSlowDisk, CloseWaitsInABoxUntilEveryRecordIsWritten) {
    const int64_t written = RecordWhileHeld(6);
    Stop();
    const int64_t queued = Queued();
    ASSERT_GE(queued, 6);
    EXPECT_EQ(frame->Session().File().records, 0);

    BoxSeen seen;
    ReleaseOnceTheBoxIsUp(seen);
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
    EXPECT_TRUE(seen.up);
    EXPECT_EQ(seen.label.toStdString(),
              "Writing " + std::to_string(queued) + " records to the disk\u2026");
    EXPECT_FALSE(seen.cancelButton);
    EXPECT_TRUE(seen.stayedAfterEscape);
    EXPECT_EQ(SessionInternals::File(frame->Session()).State(), BdfFileState::None);
    EXPECT_EQ(frame->Session().QueuedRecords(), 0);
    EXPECT_TRUE(prompt.ShownTexts().empty());
    ExpectTheSimulatorsFile(written, queued);
}

// Exit while the disk holds the records asks first: No keeps the program
// and its file; Yes waits for them and exits with the file complete.
TEST_F(FrameWithSlowDisk, ExitWhileWritingAsksAndWaits) {
    const int64_t written = RecordWhileHeld(6);
    Stop();
    const int64_t queued = Queued();
    ASSERT_GE(queued, 6);
    const std::string question = std::to_string(queued) +
                                 " records are still being written to the disk.\n"
                                 "Exit once they are written?";

    prompt.answers = {PromptAnswer::No};
    ASSERT_TRUE(frame->RunCommand(kCmdExit));
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->Closed());
    EXPECT_EQ(prompt.AskedTexts(), std::vector<std::string>{question});
    EXPECT_EQ(SessionInternals::File(frame->Session()).State(), BdfFileState::Writing);
    EXPECT_TRUE(io.Held());

    BoxSeen seen;
    ReleaseOnceTheBoxIsUp(seen);
    prompt.answers = {PromptAnswer::Yes};
    EXPECT_FALSE(CloseFrame());  // its view closes first
    EXPECT_TRUE(seen.up);
    EXPECT_TRUE(Serve([&] { return frame->Closed(); }));
    // The question stood for the one about closing the file.
    EXPECT_EQ(prompt.AskedTexts(), (std::vector<std::string>{question, question}));
    EXPECT_TRUE(prompt.ShownTexts().empty());
    ExpectTheSimulatorsFile(written, queued);
}

// The disk holds the second record: one is written when Stop comes.
class FrameWithSlowDiskAfterARecord : public FrameWithSlowDisk {
  protected:
    FrameWithSlowDiskAfterARecord() : FrameWithSlowDisk(2) {}
};

// Matlab Export right after Stop waits in the box, as Close does, for the
// records still queued, and exports every one of them.
TEST_F(FrameWithSlowDiskAfterARecord, MatlabExportAfterStopHoldsEveryRecord) {
    StartRecording();
    // In step with the writer, so that it is held at the second record and
    // not at a later one it took with the second on a busy machine.
    for (int i = 0; i < 10 * 2048 / kFramesPerCycle && !io.Held(); ++i) {
        Tick();
        SessionInternals::File(frame->Session()).WaitForBatches();
        ASSERT_TRUE(Serve([&] { return io.Held() || frame->Session().QueuedRecords() == 0; }));
    }
    io.WaitHeld();
    for (int i = 0; i < 6 * 2048 / kFramesPerCycle; ++i) Tick();
    Stop();
    const int64_t queued = Queued();
    ASSERT_GE(queued, 6);
    ASSERT_EQ(frame->Session().File().records, 1);
    const std::string mat = (home.path() + "/data/all.mat").toStdString();
    dialogs.matlabPath = mat;

    BoxSeen seen;
    ReleaseOnceTheBoxIsUp(seen);
    ASSERT_TRUE(frame->RunCommand(kCmdMatlabExport));
    EXPECT_TRUE(seen.up);
    ASSERT_EQ(prompt.ShownCaptions(), std::vector<std::string>{"Data Written to file"});
    int64_t exported = -1;
    for (const testing::MatVariable& v : testing::ReadMatFile(mat)) {
        if (v.name == "NumberOfRecords") exported = static_cast<int64_t>(v.At(0, 0));
    }
    EXPECT_EQ(exported, 1 + queued);
    EXPECT_EQ(frame->Session().File().records, 1 + queued);
    ProgramSettings::Instance().MatlabFolder.clear();
    EXPECT_TRUE(frame->RunCommand(kCmdClose));
}

// ---- reviewing a file ------------------------------------------------------------

// A file made as this program writes it, opened through File Open.
class Review : public Frame {
  protected:
    // The file state is the program's: the next test's window starts without a file.
    void TearDown() override {
        if (frame != nullptr && frame->Session().File().open)
            SessionInternals::File(frame->Session()).Close();
        Frame::TearDown();
    }
    // Writes the file into the data folder and opens it through the command.
    void OpenOwn(const testing::OwnBdf& own, const char* name = "P001_review.bdf") {
        path = (home.path() + "/data/" + name).toStdString();
        testing::WriteBytes(path, own.Bytes());
        dialogs.openPath = path;
        ASSERT_TRUE(frame->RunCommand(kCmdOpen));
        ASSERT_TRUE(WaitFor([&] { return !frame->SnapshotPanels().empty(); }));
    }
    static testing::OwnBdf Plain(int records) {
        testing::OwnBdf own;
        own.layout = testing::OwnLayout({{0, "A1"}, {1, "A2"}}, 256, 1000, false);
        own.records = records;
        return own;
    }
    // Events are handled until `done` holds (the views draw in their threads).
    template <class Done>
    bool WaitFor(Done done) {
        return test::WaitUntil(done);
    }
    CSnapBar* Snap(size_t k) { return frame->SnapshotPanels().at(k); }
    std::string HeaderOf(CSnapBar* bar) {
        std::lock_guard lock(bar->Screen()->viewLock);
        return bar->Screen()->snap.Header().toStdString();
    }
    QStringList Tabs() {
        QStringList tabs;
        for (int i = 0; i < frame->PanelTabs().count(); ++i) tabs << frame->PanelTabs().tabText(i);
        return tabs;
    }
    std::string Cell(int row, int column) {
        const RecordListModel& model = frame->RecordList().Model();
        return model.data(model.index(row, column), Qt::DisplayRole).toString().toStdString();
    }
    std::string path;
};

TEST_F(Review, OpenShowsTheFileInItsPanelsAndOneSnapshotView) {
    OpenOwn(Plain(3));
    EXPECT_EQ(dialogs.openedIn, ProgramSettings::Instance().Folder);
    EXPECT_TRUE(prompt.AskedTexts().empty());
    EXPECT_EQ(frame->windowTitle(), "P001_review - Ondrix");
    EXPECT_EQ(Tabs(), (QStringList{"Hardware", "File Info", "List"}));
    EXPECT_EQ(frame->PanelTabs().currentWidget(), &frame->FileInfo());
    // The same summary as the file tool's.
    const std::string summary = frame->FileInfo().Text().toStdString();
    EXPECT_EQ(summary, FileSummary::Text(*SessionInternals::File(frame->Session()).Review()));
    QProcess info;
    info.start(ONDRIX_BIN_DIR "/ondrix-bdf", {"info", QString::fromStdString(path)});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_EQ(info.readAllStandardOutput().toStdString().rfind(summary, 0), 0u);
    // Three rows of 1 s: number padded to three, time.
    const RecordListModel& model = frame->RecordList().Model();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "time");
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Cell(r, 0), "  " + std::to_string(r + 1));
        EXPECT_EQ(Cell(r, 1), std::to_string(r) + ".000");
    }
    // One snapshot view, on the first record; New Oscilloscope, New and Go are not offered.
    ASSERT_EQ(frame->Views().Size(), 1);
    EXPECT_EQ(Snap(0)->CurrentRecord(), 1);
    EXPECT_EQ(Snap(0)->RecordCount(), 3);
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(Snap(0)) == "Record 1 | "; })) << HeaderOf(Snap(0));
    for (int id : {kCmdNew, kCmdOpen, kCmdGo, kCmdNewOscilloscope}) {
        EXPECT_FALSE(frame->StateOf(id).enabled) << id;
    }
    EXPECT_TRUE(frame->StateOf(kCmdMatlabExport).enabled);

    ASSERT_TRUE(frame->RunCommand(kCmdClose));
    EXPECT_TRUE(WaitFor([&] { return frame->Views().Empty(); }));
    EXPECT_EQ(frame->windowTitle(), "Ondrix");
    EXPECT_EQ(Tabs(), QStringList{"Hardware"});
    EXPECT_EQ(frame->FileInfo().Text(), "No File");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_TRUE(prompt.AskedTexts().empty()) << "closing the file is no question";
}

// What a file holds is shown as written: markup in its name or fields is
// text, and every line of the summary stays a line of its own.
TEST_F(Review, FileInfoShowsMarkupInTheFileAsText) {
    struct Case {
        const char* name;
        const char* patient;
    };
    const Case cases[] = {
        {"<b>x.bdf", "P001 M 01-JAN-1980 Test_Person"},
        {"<i>P001_review.bdf", "<b>x</b> M 01-JAN-1980 <br>"},
        {"P001_review.bdf", "<b>x</b> M 01-JAN-1980 <br>"},
    };
    for (const Case& c : cases) {
        testing::OwnBdf own = Plain(1);
        own.patient = c.patient;
        OpenOwn(own, c.name);
        const auto* label = frame->FileInfo().findChild<QLabel*>("fileInfoText");
        ASSERT_NE(label, nullptr);
        const QString summary = QString::fromStdString(
            FileSummary::Text(*SessionInternals::File(frame->Session()).Review()));
        EXPECT_EQ(label->text(), summary) << c.name;
        // Shown as markup, the line breaks go and the summary shrinks to one line.
        const int lines = static_cast<int>(summary.count(u'\n')) + 1;
        EXPECT_GE(label->sizeHint().height(), lines * label->fontMetrics().lineSpacing()) << c.name;
        ASSERT_TRUE(frame->RunCommand(kCmdClose));
        ASSERT_TRUE(WaitFor([&] { return frame->Views().Empty(); }));
    }
}

TEST_F(Review, ABdfPlusListShowsEachRecordsAnnotation) {
    testing::OwnBdf own;
    own.layout = testing::OwnLayout({{0, "A1"}}, 256, 1000, true);
    own.records = 2;
    own.annotate = [](int64_t r, uint8_t* area) {
        if (r == 0) {
            WriteNewAnnotation(area, 1.0, 0x0105, 0x0104, 0x0002);
        } else {
            WriteCntAnnotation(area, 2.0, 1.0, 0x0105);
            // Two put in from outside after the record's own list.
            std::string lists = AnnotationList("+2.25", "tone");
            lists += AnnotationList("+2.5004883", "Bl\xC3\xBCte");
            std::copy(lists.begin(), lists.end(), area + UsedAnnotationBytes(area, 192));
        }
    };
    OpenOwn(own);
    const RecordListModel& model = frame->RecordList().Model();
    ASSERT_EQ(model.columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"Nr", "Type", "time", "Trig", "Annotations"}));
    // As the file tool lists them.
    for (int r = 0; r < 2; ++r) {
        AnnotationFields fields;
        ASSERT_TRUE(
            ReviewOpener::DecodeRecord(SessionInternals::File(frame->Session()), r, fields));
        const FileSummary::RecordRow row = FileSummary::RowOf(fields);
        EXPECT_EQ(Cell(r, 1), row.type);
        EXPECT_EQ(Cell(r, 2), row.time);
        EXPECT_EQ(Cell(r, 3), row.trigger);
    }
    EXPECT_EQ(Cell(0, 1), "NEW");
    EXPECT_EQ(Cell(0, 4), "");
    EXPECT_EQ(Cell(1, 4), "tone | Bl\xC3\xBCte");
    // Also the row's tooltip, for a panel too narrow to show the column.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::ToolTipRole).toString(),
              QString::fromUtf8("tone | Bl\xC3\xBCte"));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(Snap(0)).rfind("Record 1 | +1", 0) == 0; }))
        << HeaderOf(Snap(0));
}

// A damaged file that claims a billion records (one sample each, a sparse
// 6 GB) opens with a list of what it can show and a message saying so; the
// window allocates nothing per record.
TEST_F(Review, AFileOfABillionRecordsOpensWithACutList) {
    testing::OwnBdf own;
    own.layout = testing::OwnLayout({{0, "A1"}}, 1, 1000, false);
    own.records = 1;
    path = (home.path() + "/data/huge.bdf").toStdString();
    std::vector<uint8_t> bytes = own.Bytes();
    testing::WriteBytes(path, bytes);
    const int64_t records = 1'000'000'000;
    const int64_t recordBytes = 6;  // a sample of A1 and one of the status
    const int64_t header = static_cast<int64_t>(bytes.size()) - recordBytes;
    ASSERT_EQ(::truncate(path.c_str(), header + records * recordBytes), 0);
    dialogs.openPath = path;

    ASSERT_TRUE(frame->RunCommand(kCmdOpen));
    ASSERT_EQ(frame->Session().File().records, records);
    EXPECT_EQ(frame->RecordList().Model().rowCount(), RecordListModel::kMaxRows);
    EXPECT_EQ(Cell(static_cast<int>(RecordListModel::kMaxRows) - 1, 0),
              FileSummary::NumberText(RecordListModel::kMaxRows - 1));
    ASSERT_EQ(prompt.ShownTexts().size(), 1u);
    EXPECT_EQ(prompt.ShownTexts()[0],
              "This file holds 1000000000 records, more than the list can show.\n"
              "The list shows the first 4194304; every record can still be viewed.");
    ASSERT_TRUE(WaitFor([&] { return !frame->SnapshotPanels().empty(); }));
}

TEST_F(Review, TheRecordCountQuestionDecidesWhetherAFileNeverClosedOpens) {
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        testing::OwnBdf own = Plain(4);
        own.closed = false;
        path = (home.path() + "/data/open.bdf").toStdString();
        testing::WriteBytes(path, own.Bytes());
        dialogs.openPath = path;
        prompt.ForgetQuestions();
        prompt.answers = {answer};
        ASSERT_TRUE(frame->RunCommand(kCmdOpen));
        ASSERT_EQ(prompt.AskedTexts().size(), 1u);
        EXPECT_EQ(prompt.AskedTexts()[0],
                  "Nuber of records mismatch.\n(-1 records in header, 4 found)\nCorrect?");
        if (answer == PromptAnswer::No) {
            EXPECT_FALSE(frame->Session().File().open);
            EXPECT_EQ(frame->windowTitle(), "Ondrix");
            EXPECT_EQ(Tabs(), QStringList{"Hardware"});
        } else {
            EXPECT_EQ(frame->Session().File().records, 4);
            EXPECT_EQ(frame->windowTitle(), "open - Ondrix");
        }
    }
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
}

TEST_F(Review, NavigationKeysAskTheFrameWhichMovesTheLinkedViews) {
    OpenOwn(Plain(9));
    ASSERT_TRUE(frame->RunCommand(kCmdNewSnapshot));
    ASSERT_EQ(frame->SnapshotPanels().size(), 2u);
    CSnapBar* first = Snap(0);
    CSnapBar* second = Snap(1);
    EXPECT_FALSE(first->Control(CSnapBar::kIndependentButton)->isEnabled());
    const struct {
        int from;
        int key;
        int to;
    } cases[] = {
        {5, Qt::Key_PageDown, 9}, {5, Qt::Key_PageUp, 1}, {5, Qt::Key_Home, 1},
        {5, Qt::Key_End, 9},      {5, Qt::Key_Left, 4},   {5, Qt::Key_Right, 6},
        {9, Qt::Key_Right, 9},    {1, Qt::Key_Left, 1},
    };
    for (const auto& c : cases) {
        frame->GoToRecord(c.from);
        first->OnNavigationKey(c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(first->CurrentRecord(), c.to) << c.from << " key " << c.key;
        EXPECT_EQ(second->CurrentRecord(), c.to) << "linked";
    }
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(second) == "Record 1 | "; })) << HeaderOf(second);

    // Independent: while it is the active view, only it moves; the first moves alone.
    second->SetIndependent(true);
    frame->Views().Activate(second->Id());
    frame->GoToRecord(7);
    EXPECT_EQ(second->CurrentRecord(), 7);
    EXPECT_EQ(first->CurrentRecord(), 1);
    frame->Views().Activate(first->Id());
    frame->GoToRecord(3);
    EXPECT_EQ(first->CurrentRecord(), 3);
    EXPECT_EQ(second->CurrentRecord(), 7);
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(second) == "Record 7 | "; })) << HeaderOf(second);
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(first) == "Record 3 | "; })) << HeaderOf(first);

    // A number outside the file in the record box is refused and restored.
    auto* box = qobject_cast<QLineEdit*>(first->Control(CSnapBar::kRecordEdit));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(first->ApplyEdit(CSnapBar::kRecordEdit, "10"));
    EXPECT_EQ(box->text(), "3");
    EXPECT_TRUE(first->ApplyEdit(CSnapBar::kRecordEdit, "8"));
    QCoreApplication::processEvents();
    EXPECT_EQ(first->CurrentRecord(), 8);
}

// Applied on the offsets page, new limits and colours reach a snapshot view
// that shows a record and gets no other: it classes its channels as a view
// made after the change does, and repaints in the new background.
TEST_F(Review, TheOffsetsPagesApplyReachesAnIdleSnapshotViewAtOnce) {
    ProgramSettings& settings = ProgramSettings::Instance();
    // The settings are the program's own: put back for the tests after this one.
    struct Restore {
        ProgramSettings& s;
        std::array<int32_t, 4> limits{s.OffsMv1, s.OffsMv2, s.OffsMv3, s.OffsMv4};
        uint32_t background = s.BGcolor;
        ~Restore() {
            s.OffsMv1 = limits[0];
            s.OffsMv2 = limits[1];
            s.OffsMv3 = limits[2];
            s.OffsMv4 = limits[3];
            s.BGcolor = background;
        }
    } restore{settings};
    const auto setLimits = [&](std::array<int32_t, 4> mv) {
        settings.OffsMv1 = mv[0];
        settings.OffsMv2 = mv[1];
        settings.OffsMv3 = mv[2];
        settings.OffsMv4 = mv[3];
    };
    setLimits({1, 2, 3, 4});
    OpenOwn(Plain(2));
    CSnapBar* old = Snap(0);
    ASSERT_TRUE(WaitFor([&] { return old->OffsetMap()[0] != 0xFF; }));
    const ChannelStateMap before = old->OffsetMap();

    constexpr uint32_t kNewBackground = 0x00204080;
    setLimits({252, 253, 254, 255});
    settings.BGcolor = kNewBackground;
    ASSERT_TRUE(frame->RunCommand(kCmdSettings));
    SettingsSheet* sheet = frame->Sheet();
    ASSERT_NE(sheet, nullptr);
    sheet->SelectPage(4);
    ASSERT_NE(qobject_cast<OffsetsPage*>(sheet->Page(4)), nullptr);
    sheet->accept();

    const auto backgroundShown = [&] {
        std::lock_guard lock(old->Screen()->viewLock);
        const QImage& image = old->Screen()->snap.Window();
        for (int y = 0; y < old->Screen()->snap.PlotHeight(); ++y) {
            if (image.pixel(image.width() / 2, y) == ToRgb(kNewBackground)) return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(backgroundShown)) << "the view kept its old background";

    ASSERT_TRUE(frame->RunCommand(kCmdNewSnapshot));
    ASSERT_TRUE(WaitFor([&] { return frame->SnapshotPanels().size() == 2; }));
    CSnapBar* fresh = Snap(1);
    ASSERT_TRUE(WaitFor([&] { return fresh->OffsetMap()[0] != 0xFF; }));
    ASSERT_NE(fresh->OffsetMap(), before) << "the limits class these channels alike";
    EXPECT_TRUE(WaitFor([&] { return old->OffsetMap() == fresh->OffsetMap(); }))
        << "the view kept the old limits";
}

TEST_F(Review, AClickOnARowShowsThatRecord) {
    OpenOwn(Plain(5));
    QTableView& list = frame->RecordList().List();
    frame->PanelTabs().setCurrentWidget(&frame->RecordList());
    frame->resize(1200, 800);
    QCoreApplication::processEvents();
    const QRect third = list.visualRect(frame->RecordList().Model().index(2, 0));
    ASSERT_TRUE(third.isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(Snap(0)->CurrentRecord(), 3);
    EXPECT_EQ(list.currentIndex().row(), 2);
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(Snap(0)) == "Record 3 | "; }));
    // Below the last row: nothing to show.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(third.center().x(), list.viewport()->height() - 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(Snap(0)->CurrentRecord(), 3);
}

TEST_F(Review, ClosingTheFirstSnapshotViewAsksToCloseTheFile) {
    OpenOwn(Plain(2));
    prompt.answers = {PromptAnswer::Cancel};
    ASSERT_TRUE(QMetaObject::invokeMethod(Snap(0)->Control(CViewBar::kCloseButton), "click",
                                          Qt::DirectConnection));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompt.AskedTexts(), std::vector<std::string>{"Close File?"});
    EXPECT_TRUE(frame->Session().File().open);
    EXPECT_EQ(frame->Views().Size(), 1);
    prompt.answers = {PromptAnswer::Ok};
    QMetaObject::invokeMethod(Snap(0)->Control(CViewBar::kCloseButton), "click",
                              Qt::DirectConnection);
    EXPECT_TRUE(WaitFor([&] { return !frame->Session().File().open && frame->Views().Empty(); }));
}

TEST_F(Review, MatlabExportWritesTheFileWhereTheOperatorChose) {
    OpenOwn(Plain(3));
    dialogs.matlabPath = (home.path() + "/data/mat/out").toStdString();
    QDir(home.path()).mkpath("data/mat");
    ASSERT_TRUE(frame->RunCommand(kCmdMatlabExport));
    EXPECT_EQ(dialogs.matlabName, "P001_review");
    const QString written = home.path() + "/data/mat/out.mat";
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_EQ(ProgramSettings::Instance().MatlabFolder, (home.path() + "/data/mat").toStdString());
    ASSERT_EQ(prompt.ShownTexts().size(), 1u);
    EXPECT_EQ(prompt.ShownCaptions()[0], "Data Written to file");
    // The progress box stays away while the closing message is read; shown
    // again it would block the message.
    bool boxCameBack = false;
    prompt.whileShown = [&] {
        QTest::qWait(300);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "matlabExportProgress" && w->isVisible()) boxCameBack = true;
        }
    };
    dialogs.matlabPath = (home.path() + "/data/mat/again").toStdString();
    ASSERT_TRUE(frame->RunCommand(kCmdMatlabExport));
    prompt.whileShown = nullptr;
    EXPECT_FALSE(boxCameBack);
    // Where the next export starts.
    dialogs.matlabPath.reset();
    ASSERT_TRUE(frame->RunCommand(kCmdMatlabExport));
    EXPECT_EQ(dialogs.matlabFolder, (home.path() + "/data/mat").toStdString());
    ProgramSettings::Instance().MatlabFolder.clear();
}

// During recording every record written reaches the list and the linked
// snapshot view that Go opened.
TEST_F(Review, RecordsReachTheListAndTheSnapshotViewWhileRecording) {
    StartRecording();
    ASSERT_EQ(frame->SnapshotPanels().size(), 1u);
    // Opened by New on the file's channels, the panel shows the live ones from Go on.
    QCoreApplication::processEvents();
    EXPECT_EQ(Snap(0)->ChannelLabels(), frame->Labels());
    EXPECT_EQ(Snap(0)->ChannelStates(), frame->Session().ShownStates().data());
    // A second view, independent: it counts the records but keeps its number.
    ASSERT_TRUE(frame->RunCommand(kCmdNewSnapshot));
    ASSERT_EQ(frame->SnapshotPanels().size(), 2u);
    CSnapBar* independent = Snap(1);
    independent->SetIndependent(true);
    // The button shows a broken chain while independent, a closed one while linked.
    auto* link = qobject_cast<QPushButton*>(independent->Control(CSnapBar::kIndependentButton));
    ASSERT_NE(link, nullptr);
    const QImage linked = link->icon().pixmap(24, QIcon::Normal, QIcon::Off).toImage();
    const QImage broken = link->icon().pixmap(24, QIcon::Normal, QIcon::On).toImage();
    EXPECT_FALSE(linked.isNull());
    EXPECT_FALSE(broken.isNull());
    EXPECT_NE(linked, broken);
    const int64_t kept = independent->CurrentRecord();
    for (int i = 0; i < 4 * 2048 / kFramesPerCycle; ++i) Tick();
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return frame->RecordList().Model().rowCount() >= 3;
    }));
    const int rows = frame->RecordList().Model().rowCount();
    CSnapBar* bar = Snap(0);
    EXPECT_EQ(bar->RecordCount(), rows);
    EXPECT_EQ(bar->CurrentRecord(), rows);
    EXPECT_EQ(independent->RecordCount(), rows);
    EXPECT_EQ(independent->CurrentRecord(), kept);
    EXPECT_EQ(Cell(0, 0), "  1");
    EXPECT_FALSE(Cell(0, 1).empty());
    EXPECT_TRUE(WaitFor([&] {
        return HeaderOf(bar).rfind("Record " + std::to_string(rows) + " | ", 0) == 0;
    })) << HeaderOf(bar);
    Stop();
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
}

// An annotation put in while recording reaches the record list with the
// record it was written in.
TEST_F(Review, AnAnnotationReachesTheListWhileRecording) {
    StartRecording();
    ASSERT_TRUE(frame->Session().Annotate(0, "block 1 start"));
    for (int i = 0; i < 2 * 2048 / kFramesPerCycle; ++i) Tick();
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return frame->RecordList().Model().rowCount() >= 1;
    }));
    EXPECT_EQ(Cell(0, 4), "block 1 start");
    Stop();
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
}

// Records that go to no file reach the linked view all the same, shown as
// the current record: triggered with no file open (in the view Go opens),
// and with the file open and writing disabled.
TEST_F(Review, RecordsNotInAFileShowAsTheCurrentRecord) {
    ProgramSettings& settings = ProgramSettings::Instance();
    struct Restore {
        ProgramSettings& settings;
        AcqAndTrigSettings value;
        ~Restore() { settings.AcqAndTrig = value; }
    } restore{settings, settings.AcqAndTrig};
    const struct {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"triggered, no file",
         [&] {
             settings.AcqAndTrig.AcqMode = 1;
             settings.AcqAndTrig.TrigLoHi = 1;  // input 0, pulsed once a second
             settings.AcqAndTrig.TrigIdleTime = 0;
             ASSERT_TRUE(frame->RunCommand(kCmdGo));
         }},
        {"file, writing disabled",
         [&] {
             StartRecording();
             for (int i = 0; i < 2 * 2048 / kFramesPerCycle; ++i) Tick();
             ASSERT_TRUE(WaitFor([&] { return frame->RecordList().Model().rowCount() >= 1; }));
             ASSERT_TRUE(frame->RunCommand(kCmdWriteDisable));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.AcqAndTrig = restore.value;
        c.start();
        ASSERT_EQ(frame->SnapshotPanels().size(), 1u);
        CSnapBar* bar = Snap(0);
        for (int i = 0; i < 3 * 2048 / kFramesPerCycle; ++i) Tick();
        EXPECT_TRUE(WaitFor([&] {
            QCoreApplication::processEvents();
            return HeaderOf(bar).rfind("Current record | ", 0) == 0;
        })) << HeaderOf(bar);
        Stop();
        if (frame->Session().Engine().writeDisabled) frame->Session().ToggleWriteDisabled();
        if (frame->Session().File().open) {
            ASSERT_TRUE(frame->RunCommand(kCmdClose));
        }
        // Go opens the next case's view when there is none.
        for (CSnapBar* open : frame->SnapshotPanels()) {
            QMetaObject::invokeMethod(open->Control(CViewBar::kCloseButton), "click",
                                      Qt::QueuedConnection);
        }
        ASSERT_TRUE(WaitFor([&] { return frame->SnapshotPanels().empty(); }));
    }
}

// A snapshot view opened while the file is written shows the linked views'
// record in its box, and its keys step from there.
TEST_F(Review, ASnapshotViewOpenedWhileWritingShowsTheCurrentRecordNumber) {
    StartRecording();
    for (int i = 0; i < 3 * 2048 / kFramesPerCycle; ++i) Tick();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return frame->RecordList().Model().rowCount() >= 2;
    }));
    const int rows = frame->RecordList().Model().rowCount();
    ASSERT_TRUE(frame->RunCommand(kCmdNewSnapshot));
    ASSERT_EQ(frame->SnapshotPanels().size(), 2u);
    CSnapBar* opened = Snap(1);
    auto* box = qobject_cast<QLineEdit*>(opened->Control(CSnapBar::kRecordEdit));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), std::to_string(rows));
    EXPECT_EQ(opened->CurrentRecord(), rows);
    EXPECT_TRUE(WaitFor([&] {
        return HeaderOf(opened).rfind("Record " + std::to_string(rows) + " | ", 0) == 0;
    })) << HeaderOf(opened);
    // Left asks for the record before it, for the views that follow.
    opened->OnNavigationKey(Qt::Key_Left);
    EXPECT_TRUE(WaitFor([&] { return opened->CurrentRecord() == rows - 1; }));
    EXPECT_EQ(box->text().toStdString(), std::to_string(rows - 1));
    Stop();
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
}

// Two hours of 608 channels (about 27 GB, sparse here: header and holes).
// Open counts the records from the file's size and the view shows the first
// one; the list reads only the rows it shows.
TEST_F(Review, ALongRecordingOpensAtOnce) {
    BdfLayout layout;
    for (int k = 0; k < 608; ++k) {
        layout.channels.push_back({k < 512 ? k % 256 : 256 + k - 512, "E", 2048});
    }
    layout.statusRate = 2048;
    layout.recordMs = 1000;
    layout.bdfPlus = false;
    BdfMainHeader image;
    constexpr int64_t kRecords = 7200;
    image.SetRecordCount(kRecords);
    const std::unique_ptr<BdfHeader> header = BdfHeaderBuilder::Build(layout, image);
    header->SetMainHeader(image);
    path = (home.path() + "/data/long.bdf").toStdString();
    {
        std::vector<uint8_t> bytes(header->Data(), header->Data() + header->size);
        testing::WriteBytes(path, bytes);
    }
    ASSERT_EQ(::truncate(path.c_str(), header->size + kRecords * header->RecordSize()), 0);
    dialogs.openPath = path;
    ASSERT_TRUE(frame->RunCommand(kCmdOpen));
    EXPECT_TRUE(prompt.AskedTexts().empty());
    EXPECT_EQ(frame->Session().File().records, kRecords);
    EXPECT_EQ(frame->RecordList().Model().rowCount(), kRecords);
    ASSERT_TRUE(WaitFor([&] { return !frame->SnapshotPanels().empty(); }));
    EXPECT_TRUE(WaitFor([&] { return HeaderOf(Snap(0)) == "Record 1 | "; })) << HeaderOf(Snap(0));
    EXPECT_EQ(Cell(kRecords - 1, 1), "7199.000");
    ASSERT_TRUE(frame->RunCommand(kCmdClose));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ondrix
