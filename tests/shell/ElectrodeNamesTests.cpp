// Electrode names: the channel names dialog a right click opens on a grid,
// its "Load Channel Names", and the menu command that loads the hardware
// grid's labels, kept through the configuration file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTimer>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/AcquisitionEngine.h"
#include "engine/AmplifierDriver.h"
#include "settings/LabelTable.h"
#include "settings/ProfileFile.h"
#include "settings/ProgramSettings.h"
#include "shell/CHardwarePanel.h"
#include "shell/CMainFrame.h"
#include "shell/CommandId.h"
#include "shell/CommandStates.h"
#include "support/FileText.h"
#include "support/FrameFixture.h"
#include "support/ScopedHome.h"
#include "support/SessionInternals.h"
#include "support/SimLibrary.h"
#include "support/TestDoubles.h"
#include "views/COscBar.h"
#include "views/CTraceWnd.h"
#include "widgets/ChannelGrid.h"
#include "widgets/ChannelNamesDialog.h"
#include "widgets/ElectrodeNamesLoader.h"
#include "widgets/LabelFileDialog.h"

namespace ondrix {
namespace {

using test::ReadText;
using test::ScopedHome;
using test::ScriptedPrompt;
using test::SimLibrary;
using test::WriteText;

// A label file with one electrode label and one touch-proof label, and
// labels beyond the 64th electrode.
constexpr const char* kFp1Eog = "[Other]\nChan2=No\n[Labels]\nChan1=Fp1\nTou1=EOG\n";
// In the tests, Chan n goes to slot n−1 and Tou n to slot 255+n: Chan64 reaches slot 63, Tou1 slot
// 256 and Tou8 slot 263. On a 64-electrode grid, Chan65 and Chan256 are not read.
constexpr const char* kWide = "[Labels]\nChan1=Fp1\nChan64=Oz\nChan65=Iz\nChan256=Last\nTou8=Ref\n";

// The open dialog answered by the test: each call takes the next answer
// (nothing: cancelled).
class ScriptedLabelFiles : public LabelFileDialog {
  public:
    // Counts every call so tests can check how often the file dialog was shown. An empty queue
    // answers nullopt, the same as a cancel.
    std::optional<std::string> OpenLabelFile(QWidget*) override {
        ++asked;
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<std::optional<std::string>> answers;
    int asked = 0;
};

QPoint CellCentre(const ChannelGrid& grid, int slot) {
    const ChannelGridLayout& g = grid.Layout();
    if (slot >= 256) {
        const int column = 1 + (slot - 256) * g.ExgSpan();
        return {column * g.CellWidth() + g.CellWidth() / 2,
                g.Rows() * g.CellHeight() + g.CellHeight() / 2 + 2};
    }
    const int module = slot / 32;
    const int electrode = slot % 32;
    const int row = module * g.RowsPerModule() + electrode / g.Columns();
    const int column = electrode % g.Columns();
    return {(column + 1) * g.CellWidth() + g.CellWidth() / 2,
            row * g.CellHeight() + g.CellHeight() / 2};
}

void ClickSlot(ChannelGrid& grid, int slot) {
    // A move to the cell followed by a left press, with no release. The tests read the selection
    // straight afterwards, so the press alone toggles a cell.
    const QPoint at = CellCentre(grid, slot);
    QMouseEvent move(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &press);
}

// A right-button release over the grid opens its names dialog. Only the release is sent, at slot
// 0.
void RightClick(ChannelGrid& grid) {
    const QPoint at = CellCentre(grid, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.mapToGlobal(at), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&grid, &release);
}

// Right-clicks the grid and, once its names dialog is up, runs `act` on it;
// a dialog `act` leaves open is cancelled. False when no dialog came up.
bool WithNamesDialog(ChannelGrid& grid, const std::function<void(ChannelNamesDialog&)>& act) {
    // The dialog runs modally inside the release handler, so the zero-delay timer is queued first
    // and fires inside the dialog's own event loop. Rejecting a still-visible dialog ends that
    // loop so RightClick can return. When no dialog opens, processEvents runs the timer, finds no
    // modal widget and leaves opened false.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ChannelNamesDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        opened = true;
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    RightClick(grid);
    QCoreApplication::processEvents();
    return opened;
}

// A grid of `count` electrodes with the extra row, shown, its first four
// channels selected; with a loader that owns the label table as the
// hardware panel's grid would.
class NamesDialog : public testing::Test {
  protected:
    void Make(int count, const uint8_t* mask = nullptr) {
        // The grid is a child of owner. SetLayout is given count as its second argument, and a
        // null mask means no enable mask. The selection of the first four slots is set only after
        // SetValues: 255 means selected and 0 means not selected. Each call builds a new grid, so
        // a looping test deletes the previous one.
        owner.resize(600, 200);
        grid = new ChannelGrid(&owner);
        grid->resize(500, 120);
        owner.show();
        grid->Initialise(false);
        grid->SetLayout(2, count, 1);
        grid->SetEnableMask(mask);
        grid->SetValues(mask);
        grid->SetNamesLoader(&loader);
        for (int s = 0; s < 4; ++s) grid->Selection()[s] = 255;
    }
    std::string File(const char* name, const char* text) {
        const std::string path = (home.path() + "/" + name).toStdString();
        WriteText(path, text);
        return path;
    }

    ScopedHome home;
    QWidget owner;
    ChannelGrid* grid = nullptr;
    ScriptedLabelFiles files;
    ScriptedPrompt prompt;
    std::unique_ptr<LabelTable> labels;
    // Declared after labels and files, so those exist when the loader is built. The callback hands
    // the table the loader has just filled to the current grid.
    ElectrodeNamesLoader loader{files, prompt, labels, [this] { grid->SetLabels(labels.get()); }};
};

// The copy shares the source's label table but has its own selection array with the same contents.
TEST_F(NamesDialog, ShowsACopyOfTheGrid) {
    Make(64);
    LabelTable table;
    table.SetLabel(0, "Fp1");
    grid->SetLabels(&table);
    ASSERT_TRUE(WithNamesDialog(*grid, [&](ChannelNamesDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Dialog");
        EXPECT_TRUE(dialog.isSizeGripEnabled());
        EXPECT_EQ(dialog.minimumSize(), dialog.size());
        EXPECT_EQ(dialog.LoadButton().text(), "Load Channel Names");
        EXPECT_EQ(dialog.CancelButton().text(), "Cancel");
        EXPECT_EQ(dialog.OkButton().text(), "OK");
        // The names dialog works on a copy of the grid, not on the grid itself.
        ChannelGrid& copy = dialog.Copy();
        EXPECT_TRUE(copy.IsCopy());
        EXPECT_FALSE(copy.SingleSelection());
        EXPECT_EQ(copy.Layout().Count(), 64);
        EXPECT_TRUE(copy.Layout().ExgShown());
        EXPECT_EQ(copy.Labels(), &table);
        EXPECT_NE(copy.Selection(), grid->Selection());
        EXPECT_TRUE(std::equal(copy.Selection(), copy.Selection() + ChannelGrid::kSlots,
                               grid->Selection()));
        // Large enough to read the labels in the cells.
        EXPECT_GT(copy.Layout().CellWidth(), 16);
        EXPECT_GT(copy.Layout().CellHeight(), 16);
    }));
}

// Whatever closes the dialog, the source repaints and tells its owner -1;
// only OK hands the copy's selection back.
TEST_F(NamesDialog, OnlyOkHandsTheSelectionBack) {
    struct Case {
        const char* closer;
        std::function<void(ChannelNamesDialog&)> close;
        bool handedBack;
    } cases[] = {
        {"OK", [](ChannelNamesDialog& d) { d.OkButton().click(); }, true},
        {"Cancel", [](ChannelNamesDialog& d) { d.CancelButton().click(); }, false},
        {"Close", [](ChannelNamesDialog& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        Make(64);
        QSignalSpy notified(grid, &ChannelGrid::Notify);
        ASSERT_TRUE(WithNamesDialog(*grid, [&](ChannelNamesDialog& dialog) {
            // Each click flips a cell: slot 0 goes from selected to not selected, slots 40 and 257
            // the other way.
            ClickSlot(dialog.Copy(), 0);   // was selected
            ClickSlot(dialog.Copy(), 40);  // was not
            ClickSlot(dialog.Copy(), 257);
            EXPECT_EQ(dialog.Copy().Selection()[0], 0);
            EXPECT_EQ(dialog.Copy().Selection()[40], 255);
            EXPECT_EQ(grid->Selection()[40], 0) << "nothing reaches the source before OK";
            c.close(dialog);
        })) << c.closer;
        // Only OK copies the edited selection back. Slot 1, which was never clicked, stays
        // selected whichever way the dialog closes.
        EXPECT_EQ(grid->Selection()[0], c.handedBack ? 0 : 255) << c.closer;
        EXPECT_EQ(grid->Selection()[1], 255) << c.closer;
        EXPECT_EQ(grid->Selection()[40], c.handedBack ? 255 : 0) << c.closer;
        EXPECT_EQ(grid->Selection()[257], c.handedBack ? 255 : 0) << c.closer;
        // Cancel, Close and OK each send exactly one Notify, carrying −1.
        ASSERT_EQ(notified.count(), 1) << c.closer;
        EXPECT_EQ(notified.at(0).at(0).toInt(), -1) << c.closer;
        // The fixture does not delete grids, so each case frees its own before Make builds the
        // next one.
        delete grid;
    }
}

TEST_F(NamesDialog, ARightClickInTheCopyOpensNothing) {
    Make(64);
    ASSERT_TRUE(WithNamesDialog(*grid, [&](ChannelNamesDialog& dialog) {
        // A right click on the copy opens no second dialog, sends no Notify, and leaves this
        // dialog as the active modal widget.
        QSignalSpy notified(&dialog.Copy(), &ChannelGrid::Notify);
        RightClick(dialog.Copy());
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_EQ(dialog.findChildren<ChannelNamesDialog*>().size(), 0);
        EXPECT_EQ(notified.count(), 0);
    }));
}

// A grid with an enable mask (a view's) loads no names; the copy shows the
// mask's states and hides what the mask leaves out.
TEST_F(NamesDialog, AMaskedGridLoadsNoNames) {
    // Only slots 0 and 1 are non-zero in the mask. Clicking slot 5, which the mask leaves out,
    // keeps it unselected. Slot 1 was selected by Make and toggles to 0.
    std::array<uint8_t, ChannelGrid::kSlots> states{};
    states[0] = 3;
    states[1] = 255;
    Make(64, states.data());
    ASSERT_TRUE(WithNamesDialog(*grid, [&](ChannelNamesDialog& dialog) {
        EXPECT_TRUE(dialog.LoadButton().isHidden());
        EXPECT_EQ(dialog.Copy().EnableMask(), states.data());
        ClickSlot(dialog.Copy(), 5);  // not enabled
        EXPECT_EQ(dialog.Copy().Selection()[5], 0);
        ClickSlot(dialog.Copy(), 1);
        EXPECT_EQ(dialog.Copy().Selection()[1], 0);
    }));
    // The same grid without a mask shows the Load button again, so the mask alone hides it.
    Make(64);
    ASSERT_TRUE(WithNamesDialog(
        *grid, [&](ChannelNamesDialog& dialog) { EXPECT_FALSE(dialog.LoadButton().isHidden()); }));
}

// From a 64-channel grid Chan65 and up are not read; the copy shows the new
// table at once. A cancelled file dialog changes nothing.
TEST_F(NamesDialog, LoadChannelNamesReadsTheGridsChannelsOnly) {
    // The table first holds "old" at slot 100. The first click is cancelled and keeps it. The
    // second click loads kWide, and slot 100 then reads empty because the whole table was
    // replaced.
    Make(64);
    labels = std::make_unique<LabelTable>();
    labels->SetLabel(100, "old");
    grid->SetLabels(labels.get());
    files.answers = {std::nullopt, File("wide.cfg", kWide)};
    ASSERT_TRUE(WithNamesDialog(*grid, [&](ChannelNamesDialog& dialog) {
        dialog.LoadButton().click();
        EXPECT_EQ(labels->Label(100), "old") << "cancelled";
        dialog.LoadButton().click();
        EXPECT_EQ(dialog.Copy().Labels(), labels.get());
        dialog.CancelButton().click();
    }));
    EXPECT_EQ(files.asked, 2);
    EXPECT_EQ(grid->Labels(), labels.get());
    for (int slot = 0; slot < LabelTable::kSlots; ++slot) {
        const char* expected = slot == 0 ? "Fp1" : slot == 63 ? "Oz" : slot == 263 ? "Ref" : "";
        EXPECT_EQ(labels->Label(slot), expected) << "slot " << slot;
    }
    EXPECT_TRUE(prompt.entries.empty());
}

// The grid takes every change of size; OK and Cancel keep to the bottom right
// corner, "Load Channel Names" to the bottom left.
TEST_F(NamesDialog, ResizingGrowsTheGridAndKeepsTheButtonsInTheirCorners) {
    Make(256);
    ASSERT_TRUE(WithNamesDialog(*grid, [&](ChannelNamesDialog& dialog) {
        // Gives the left and top positions and the gaps to the right and bottom edges, so a button
        // kept in its corner keeps the same values after a resize.
        auto edges = [&](QWidget& w) {
            const QRect r = w.geometry();
            return std::array<int, 4>{r.left(), r.top(), dialog.width() - r.right(),
                                      dialog.height() - r.bottom()};
        };
        const QSize gridBefore = dialog.Copy().size();
        const auto ok = edges(dialog.OkButton());
        const auto cancel = edges(dialog.CancelButton());
        const auto load = edges(dialog.LoadButton());
        dialog.resize(dialog.width() + 200, dialog.height() + 100);
        QCoreApplication::processEvents();
        // The copy takes the whole 200 by 100 pixel increase.
        EXPECT_EQ(dialog.Copy().size(), gridBefore + QSize(200, 100));
        EXPECT_EQ(edges(dialog.OkButton())[2], ok[2]);
        EXPECT_EQ(edges(dialog.OkButton())[3], ok[3]);
        EXPECT_EQ(edges(dialog.CancelButton())[2], cancel[2]);
        EXPECT_EQ(edges(dialog.CancelButton())[3], cancel[3]);
        EXPECT_EQ(edges(dialog.LoadButton())[0], load[0]);
        EXPECT_EQ(edges(dialog.LoadButton())[3], load[3]);
        // The dialog cannot shrink below the minimum size, which equals its size when opened.
        dialog.resize(100, 100);
        EXPECT_EQ(dialog.size(), dialog.minimumSize());
    }));
}

// ---- the menu command and the configuration file ----------------------------------

class NamesInFrame : public test::FrameFixture {
  protected:
    // The configuration directory and an empty Ondrix.cfg are created before the frame opens, so
    // it starts with no labels. The file dialog double is installed before Open so the frame uses
    // it.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath("documents/Ondx");
        WriteText(Config(), "");
        BindSimulator(4);
        labelFiles = &files;
        Open();
    }

    // Enables the first four channels, runs three simulator ticks and rebuilds the channel list,
    // so channels 0 and 1 exist. This is reused to reopen the frame after it has been closed.
    void Open() {
        OpenFrame();
        for (int i = 0; i < 4; ++i) frame->Session().ChannelStateMap()[i] = 255;
        Tick(3);
        frame->Session().RebuildChannelList(ListChange::Layout);
        QCoreApplication::processEvents();
    }
    std::string Config() const {
        return (home.path() + "/documents/Ondx/Ondrix.cfg").toStdString();
    }
    std::string File(const char* name, const char* text) {
        const std::string path = (home.path() + "/" + name).toStdString();
        WriteText(path, text);
        return path;
    }
    // Through the menu, as the operator chooses it.
    void LoadFromMenu() {
        QAction* action = frame->Action(kCmdLoadElectrodeNames);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        // Asserting the action is enabled first makes a disabled command fail visibly instead of
        // silently doing nothing.
        action->trigger();
        QCoreApplication::processEvents();
    }
    static void ExpectOnlyFp1AndEog(const LabelTable& table) {
        for (int slot = 0; slot < LabelTable::kSlots; ++slot) {
            // Exactly two slots are named: 0 from Chan1 and 256 from Tou1. Chan2=No, which sits in
            // [Other], is not read.
            const char* expected = slot == 0 ? "Fp1" : slot == 256 ? "EOG" : "";
            EXPECT_EQ(table.Label(slot), expected) << "slot " << slot;
        }
    }
    // Channel labels are fixed 8-character fields that may not be null-terminated, so strnlen caps
    // the length. Returns "(none)" when no channel has the given id.
    std::string LabelOfChannel(int position) {
        for (int i = 0; i < SessionInternals::Engine(frame->Session()).Channels().Count(); ++i) {
            const AcqChannel& channel = SessionInternals::Engine(frame->Session()).Channels()[i];
            if (channel.id == position)
                return std::string(channel.label, strnlen(channel.label, 8));
        }
        return "(none)";
    }

    ScriptedLabelFiles files;
};

TEST(ElectrodeNamesCommand, IsOfferedWhetherRunningOrNot) {
    CommandInputs idle;
    idle.hardwareBound = true;
    CommandInputs running = idle;
    running.engine.running = true;
    // Enabled for bound hardware while idle, while running, and with default inputs.
    for (const CommandInputs& in : {idle, running, CommandInputs{}}) {
        auto states = ComputeCommandStates(in);
        EXPECT_TRUE(states.at(kCmdLoadElectrodeNames).enabled);
    }
}

// The hardware grid, a live view's grids and traces, and the channel list
// take the labels; only Chan1 and Tou1 end up named.
TEST_F(NamesInFrame, TheMenuCommandNamesEveryPlaceTheLabelsShow) {
    // No label table exists until something has been loaded.
    ASSERT_EQ(frame->Labels(), nullptr);
    frame->RunCommand(kCmdNewOscilloscope);
    ASSERT_EQ(frame->Views().Size(), 1);
    auto* bar = qobject_cast<COscBar*>(frame->Views().Views().at(0).panel);
    ASSERT_NE(bar, nullptr);
    files.answers = {File("names", kFp1Eog)};  // no extension: "All Files" finds it too
    LoadFromMenu();
    EXPECT_EQ(files.asked, 1);
    ASSERT_NE(frame->Labels(), nullptr);
    ExpectOnlyFp1AndEog(*frame->Labels());
    EXPECT_EQ(frame->HardwarePanel()->Grid().Labels(), frame->Labels());
    EXPECT_EQ(bar->DisplayGrid()->Labels(), frame->Labels());
    EXPECT_EQ(bar->ReferenceGrid()->Labels(), frame->Labels());
    EXPECT_EQ(LabelOfChannel(0), "Fp1");
    // A channel with no label keeps its position name, here A02.
    EXPECT_EQ(LabelOfChannel(1), "A02");
    EXPECT_TRUE(prompt.entries.empty());
}

TEST_F(NamesInFrame, ACancelledFileDialogChangesNothing) {
    files.answers = {File("names.cfg", kFp1Eog), std::nullopt};
    LoadFromMenu();
    const LabelTable* table = frame->Labels();
    ASSERT_NE(table, nullptr);
    LoadFromMenu();
    EXPECT_EQ(files.asked, 2);
    EXPECT_EQ(frame->Labels(), table);
    ExpectOnlyFp1AndEog(*table);
    EXPECT_TRUE(prompt.entries.empty());
}

// During a run the channels' rings keep what they hold; the live view shows
// the labels at once.
TEST_F(NamesInFrame, LoadingWhileRunningKeepsTheSignal) {
    ASSERT_TRUE(frame->RunCommand(kCmdGo));
    Tick(4);
    ASSERT_TRUE(frame->Session().Engine().running);
    ASSERT_EQ(frame->Views().Size(), 1);
    auto* bar = qobject_cast<COscBar*>(frame->Views().Views().at(0).panel);
    ASSERT_NE(bar, nullptr);
    ChannelList& channels = SessionInternals::Engine(frame->Session()).Channels();
    ASSERT_GE(channels.Count(), 2);
    // The ring position and unread count are recorded before the load. Unchanged values afterwards
    // show that the load did not reset the running channels.
    const uint32_t written = channels[1].writePos;
    const int32_t unread = channels[1].unread;
    ASSERT_GT(written, 0u);
    files.answers = {File("names.cfg", kFp1Eog)};
    LoadFromMenu();
    EXPECT_EQ(channels[1].writePos, written);
    EXPECT_EQ(channels[1].unread, unread);
    ExpectOnlyFp1AndEog(*frame->Labels());
    EXPECT_EQ(bar->DisplayGrid()->Labels(), frame->Labels());
    EXPECT_TRUE(frame->Session().Engine().running);
}

// Labels are cleared, and the operator is told which file held none.
TEST_F(NamesInFrame, AFileWithoutLabelsLeavesPositionNamesAndSaysSo) {
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {File("other.cfg", "[Other]\nChan1=Fp1\n"), "holds no electrode labels"},
        {(home.path() + "/missing.cfg").toStdString(), "cannot be read"},
    };
    for (const Case& c : cases) {
        // Each case first loads a valid file so a table exists, then clears the prompt before the
        // failing load. The missing path is never written.
        files.answers = {File("names.cfg", kFp1Eog), c.path};
        LoadFromMenu();
        prompt.Clear();
        LoadFromMenu();
        // The failing load leaves an empty table rather than the previous one, and channel 0 falls
        // back to A01.
        EXPECT_EQ(*frame->Labels(), LabelTable()) << c.path;
        EXPECT_EQ(LabelOfChannel(0), "A01") << c.path;
        ASSERT_EQ(prompt.entries.size(), 1u) << c.path;
        // The single message names the file and the reason, under the command's caption.
        EXPECT_NE(prompt.entries[0].text.find(c.path), std::string::npos) << prompt.entries[0].text;
        EXPECT_NE(prompt.entries[0].text.find(c.says), std::string::npos) << prompt.entries[0].text;
        EXPECT_EQ(prompt.entries[0].caption, "Load Electrode Names");
    }
}

// The hardware panel's names dialog loads into the frame's table too.
TEST_F(NamesInFrame, TheHardwareGridsDialogLoadsNames) {
    // A click on the hardware grid's own Load button fills the frame's table, the same one the
    // menu command uses.
    ChannelGrid& grid = frame->HardwarePanel()->Grid();
    files.answers = {File("names.cfg", kFp1Eog)};
    ASSERT_TRUE(WithNamesDialog(grid, [&](ChannelNamesDialog& dialog) {
        ASSERT_FALSE(dialog.LoadButton().isHidden());
        dialog.LoadButton().click();
        EXPECT_EQ(dialog.Copy().Labels(), frame->Labels());
        dialog.OkButton().click();
    }));
    ASSERT_NE(frame->Labels(), nullptr);
    ExpectOnlyFp1AndEog(*frame->Labels());
    EXPECT_EQ(grid.Labels(), frame->Labels());
    EXPECT_EQ(LabelOfChannel(0), "Fp1");
}

// Written to ChanNames at exit, back at the next start.
TEST_F(NamesInFrame, LabelsComeBackAtTheNextStart) {
    files.answers = {File("names.cfg", kFp1Eog)};
    LoadFromMenu();
    // Closing the frame writes the ChanNames section. Chan2 reads as an empty string rather than
    // the "?" default, so unnamed slots are written too.
    ASSERT_TRUE(CloseFrame());
    frame.reset();
    const ProfileFile config(Config());
    EXPECT_EQ(config.ReadString("ChanNames", "Chan1", "?"), "Fp1");
    EXPECT_EQ(config.ReadString("ChanNames", "Chan2", "?"), "");
    EXPECT_EQ(config.ReadString("ChanNames", "Tou1", "?"), "EOG");

    // Reopening on the same home directory reads the table back into the frame and the hardware
    // grid.
    Open();
    ASSERT_NE(frame->Labels(), nullptr);
    ExpectOnlyFp1AndEog(*frame->Labels());
    EXPECT_EQ(frame->HardwarePanel()->Grid().Labels(), frame->Labels());
}

}  // namespace
}  // namespace ondrix
