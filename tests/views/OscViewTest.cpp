/*
 * Tests for the oscilloscope view's panel and trace window, run on real Qt widgets. The fixture
 * gives every view a temporary config file, a shown MDI area to dock into, a mailbox that collects
 * what the view posts to the frame, and a replaceable script that answers the pair dialog. Each
 * test builds a view with NewView and then drives it the way an operator would: through its edits,
 * spin buttons, dialogs and mouse clicks. Some tests read the config file back afterwards, and the
 * last one waits for the view's own thread to draw a posted block.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "engine/ChannelList.h"
#include "settings/LabelTable.h"
#include "settings/ProfileFile.h"
#include "settings/ProgramSettings.h"
#include "support/CommaLocale.h"
#include "support/TestDoubles.h"
#include "views/BipolarDialog.h"
#include "views/COscBar.h"
#include "views/COscView.h"
#include "views/CTraceWnd.h"
#include "views/OscSettingsDialog.h"
#include "views/SpinButtons.h"
#include "views/TraceScreen.h"
#include "views/ViewMessage.h"
#include "views/ViewTestSupport.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {
namespace {

// The id the frame would have given the view.
constexpr ViewId kViewId = 7;

// Each test gets a fresh fixture, so the temporary folder and the config file inside it start
// empty every time.
class OscViewFixture : public testing::Test {
  protected:
    void SetUp() override {
        test::App();
        // All of the views' reads and writes go to this file, and tests check the results by
        // opening it with ProfileFile.
        settings_.ConfigPath = QDir(dir_.path()).filePath("Ondrix.cfg").toStdString();
        // With WinLoad 0 a new view keeps its construction values even when the file holds others,
        // as the first test checks; SavedOnClose sets WinLoad to 1 to get the loading path
        // instead.
        settings_.WinLoad = 0;
        area_.resize(800, 600);
        area_.show();
        // Every channel state starts at 255, the value BipolarIsEnabledOnlyWhilePairsExist needs
        // so that its pair channels can be used.
        states_.fill(255);
    }

    std::unique_ptr<COscBar> NewView(const std::string& section = "Osc 1") {
        ViewContext context;
        context.id = kViewId;
        context.settings = &settings_;
        context.frame = &frame_;
        context.dockArea = &area_;
        context.section = section;
        // The lambda reads pairScript_ when the dialog runs, not when the view is built, so a test
        // can swap the script between calls to OpenPair on the same view.
        context.runPairDialog = [this](BipolarDialog& dialog) { return pairScript_(dialog); };
        auto bar = std::make_unique<COscBar>(context);
        bar->SetChannelSet(&labels_, states_.data(), 64, 8);
        return bar;
    }

    // Gives an empty string for any control that is neither a line edit nor a label, including a
    // null one.
    static QString Text(COscBar& bar, int id) {
        QWidget* w = bar.Control(id);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
        return {};
    }

    // The cast assumes the control id names a SpinButtons. A positive step clicks Up; zero or a
    // negative step clicks Down.
    static void Spin(COscBar& bar, int id, int step) {
        auto* spin = static_cast<SpinButtons*>(bar.Control(id));
        (step > 0 ? spin->Up() : spin->Down())->click();
    }

    // Members are constructed in declaration order, so the application object exists before the
    // QMdiArea below is created.
    QApplication& app_ = test::App();  // before any widget member
    QTemporaryDir dir_;
    ProgramSettings settings_;
    test::CollectingMailbox<ViewEvent> frame_;  // what views post to the frame
    QMdiArea area_;
    LabelTable labels_;
    std::array<uint8_t, 640> states_{};
    // The default script returns 0, which OpenPair treats as a cancel (see the end of
    // BipolarIsEnabledOnlyWhilePairsExist).
    std::function<int(BipolarDialog&)> pairScript_ = [](BipolarDialog&) { return 0; };
};

TEST_F(OscViewFixture, ANewViewWithoutLoadingKeepsItsConstructionValues) {
    // The file holds other values for the view's section and for DEFAULT, yet every expectation
    // below is a construction value, because WinLoad is 0.
    ProfileFile file(settings_.ConfigPath);
    file.WriteInt("DEFAULT", "Scale", 55);
    file.WriteInt("Osc 1", "Scale", 66);
    file.WriteInt("Osc 1", "Length", 3);
    auto bar = NewView();
    const ViewSettings& s = bar->Settings();
    EXPECT_EQ(s.scale, 20);
    EXPECT_EQ(s.scaleCounts, 640);
    EXPECT_EQ(s.bpScale, 100);
    EXPECT_EQ(s.bpScaleCounts, 3200);
    EXPECT_EQ(s.timerMs, 20);
    EXPECT_EQ(s.lengthSec, 8);
    EXPECT_FALSE(s.saveOnClose);
    EXPECT_EQ(Text(*bar, CViewBar::kScaleEdit), "20");
    EXPECT_EQ(Text(*bar, CViewBar::kScaleUnit), "uV");
    EXPECT_EQ(Text(*bar, CViewBar::kLengthEdit), "8");
    EXPECT_EQ(bar->windowTitle(), "Dialog View");
    EXPECT_EQ(bar->TraceWindow()->Caption(), "Osc 1 ");
}

TEST_F(OscViewFixture, ScaleBoxesFollowTheEntryAndSpinRules) {
    auto bar = NewView();
    // 1500 uV is 1.5 mV, which rounds half to even to 2 mV. That is 2000 uV, or 64000 counts,
    // using the 32 counts per uV that 20 uV = 640 implies.
    EXPECT_TRUE(bar->ApplyEdit(CViewBar::kScaleEdit, "1500"));
    EXPECT_EQ(Text(*bar, CViewBar::kScaleEdit), "2");
    EXPECT_EQ(Text(*bar, CViewBar::kScaleUnit), "mV");
    EXPECT_EQ(bar->Settings().scaleCounts, 64000);
    EXPECT_TRUE(bar->ApplyEdit(CViewBar::kScaleEdit, "0.5"));
    EXPECT_EQ(Text(*bar, CViewBar::kScaleEdit), "500");
    EXPECT_EQ(Text(*bar, CViewBar::kScaleUnit), "uV");
    // The unit is uV by now, so this "0.5" means half a microvolt, which is below 1 uV; the edit
    // is refused and the box shows 500 again.
    EXPECT_FALSE(bar->ApplyEdit(CViewBar::kScaleEdit, "0.5"));
    EXPECT_EQ(Text(*bar, CViewBar::kScaleEdit), "500");  // the last good value is back

    // Values from 10 up step by 10 (10 to 20 to 30) and smaller ones by 1 (15 to 16). A step down
    // from 1 uV is refused and the box keeps 1.
    const struct {
        const char* start;
        int step;
        const char* value;
        const char* unit;
    } spins[] = {{"10", +1, "20", "uV"},
                 {"20", +1, "30", "uV"},
                 {"15", +1, "16", "uV"},
                 {"1", -1, "1", "uV"}};
    for (const auto& c : spins) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(bar->ApplyEdit(CViewBar::kBpScaleEdit, c.start));
        Spin(*bar, CViewBar::kBpScaleSpin, c.step);
        EXPECT_EQ(Text(*bar, CViewBar::kBpScaleEdit), c.value);
        EXPECT_EQ(Text(*bar, CViewBar::kBpScaleUnit), c.unit);
    }
    // 1 mV down gives 0.9 mV, which is 900 uV.
    ASSERT_TRUE(bar->ApplyEdit(CViewBar::kBpScaleEdit, "1000"));
    Spin(*bar, CViewBar::kBpScaleSpin, -1);
    EXPECT_EQ(Text(*bar, CViewBar::kBpScaleEdit), "900");
    EXPECT_EQ(Text(*bar, CViewBar::kBpScaleUnit), "uV");

    // A length of 0 is refused and the box goes back to the previous 8 s.
    EXPECT_FALSE(bar->ApplyEdit(CViewBar::kLengthEdit, "0"));
    EXPECT_EQ(Text(*bar, CViewBar::kLengthEdit), "8");
    EXPECT_TRUE(bar->ApplyEdit(CViewBar::kLengthEdit, "12"));
    EXPECT_EQ(bar->Settings().lengthSec, 12);
}

// Under a comma-decimal locale the operator types and reads the scale with a
// point, as every other number of the program is written.
TEST_F(OscViewFixture, ScaleEntryReadsAndShowsAPointUnderACommaLocale) {
    std::string why;
    // Returns no folder, with the reason in why, when no comma-decimal locale can be used; the
    // test is then skipped rather than failed.
    const std::optional<std::string> folder = test::CommaLocale::Folder(why);
    if (!folder) GTEST_SKIP() << why;
    test::ScopedCommaLocale comma(*folder);
    // The locale is set before the view is built, so the view is created under it.
    ASSERT_TRUE(comma.Set());

    auto bar = NewView();
    auto* edit = qobject_cast<QLineEdit*>(bar->Control(CViewBar::kScaleEdit));
    ASSERT_NE(edit, nullptr);
    const struct {
        const char* typed;
        const char* shown;
        const char* unit;
    } cases[] = {
        {"12.5", "12.5", "uV"},  // strtod here would want "12,5"
        {"0.5", "12.5", "uV"},   // below 1 uV: the last good value stays
        {"2500.5", "3", "mV"},   // 2.5005 mV rounds up
        {"12,5", "3", "mV"},     // not a number here
        {"0.25", "250", "uV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Typing the keys and pressing Return goes through the edit's own handling, not ApplyEdit.
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_EQ(Text(*bar, CViewBar::kScaleUnit).toStdString(), c.unit);
    }
}

// The checkbox stays disabled until at least one pair exists, and row 0 of the list is always the
// "<Add new>" entry.
TEST_F(OscViewFixture, BipolarIsEnabledOnlyWhilePairsExist) {
    auto bar = NewView();
    auto* bipolar = static_cast<QCheckBox*>(bar->Control(CViewBar::kBipolarBox));
    EXPECT_FALSE(bipolar->isEnabled());
    EXPECT_EQ(bar->PairList()->topLevelItem(0)->text(0), "<Add new>");

    // The script does what two grid clicks would leave behind: it sets the selection bytes, calls
    // OnGrid for each grid, then accepts with Ok.
    pairScript_ = [](BipolarDialog& dialog) {
        // What a click on A01 and one on B02 leave in the grids.
        dialog.Subtrahend()->Selection()[0] = 255;
        dialog.Minuend()->Selection()[33] = 255;
        dialog.OnGrid(dialog.Subtrahend(), 0);
        dialog.OnGrid(dialog.Minuend(), 33);
        dialog.Ok();
        return dialog.result();
    };
    // Opening row 0 adds the accepted pair as row 1 and both enables and checks the bipolar box.
    bar->OpenPair(0);
    EXPECT_TRUE(bipolar->isEnabled());
    EXPECT_TRUE(bipolar->isChecked());
    EXPECT_EQ(bar->PairList()->topLevelItem(1)->text(0), "A01 - B02");
    EXPECT_EQ(bar->NBipolar(), 1);

    // Returning kRemove for row 1 deletes that pair, so only "<Add new>" remains.
    pairScript_ = [](BipolarDialog&) { return BipolarDialog::kRemove; };
    bar->OpenPair(1);
    EXPECT_FALSE(bipolar->isEnabled());
    EXPECT_TRUE(bipolar->isChecked());  // left as it was
    EXPECT_EQ(bar->PairList()->topLevelItemCount(), 1);

    // Cancel on "<Add new>" adds nothing.
    pairScript_ = [](BipolarDialog&) { return 0; };
    bar->OpenPair(0);
    EXPECT_TRUE(bar->Settings().pairs.empty());
}

TEST_F(OscViewFixture, SavedOnCloseAndRestoredWithItsPlacement) {
    const ViewRect docked{10, 20, 310, 220};
    const ViewRect floating{50, 60, 450, 360};
    {
        auto bar = NewView();
        bar->Settings().saveOnClose = true;
        ASSERT_TRUE(bar->ApplyEdit(CViewBar::kScaleEdit, "12.5"));
        bar->Settings().displayMap[3] = 255;
        bar->TraceWindow()->Place(false, docked, floating);
        EXPECT_FALSE(bar->TraceWindow()->Docked());
    }
    ProfileFile file(settings_.ConfigPath);
    EXPECT_EQ(file.ReadInt("Osc 1", "Scale", -1), 12);
    EXPECT_EQ(file.ReadInt("Osc 1", "bChild", -1), 0);

    // With these two settings the new view takes its scalars from the file at construction, while
    // Load(true) restores the placement and display map.
    settings_.WinLoad = 1;
    settings_.WinLoadInd = 1;
    auto bar = NewView();
    EXPECT_EQ(bar->Settings().scale, 12);  // scalars at initialisation
    ASSERT_TRUE(bar->Load(true));
    CTraceWnd* trace = bar->TraceWindow();
    EXPECT_FALSE(trace->Docked());
    EXPECT_TRUE(trace->isWindow());
    EXPECT_EQ(trace->FloatingRect(), floating);
    EXPECT_EQ(bar->Settings().displayMap[3], 255);
    EXPECT_EQ(bar->NDisplay(), 1);
    // Back into the view area at the remembered rectangle.
    trace->ToggleDock();
    EXPECT_TRUE(trace->Docked());
    EXPECT_FALSE(trace->isWindow());
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(trace->parentWidget()), nullptr);
    EXPECT_EQ(trace->DockedRect(), docked);
}

TEST_F(OscViewFixture, SettingsDialogAppliesSavesAndLoadsDefaults) {
    auto bar = NewView();
    // Ok with an empty name sets the timer and save-on-close, and the caption gains "[no file]".
    bar->ApplySettingsOutcome(OscSettingsDialog::Ok, "", 40, true);
    EXPECT_EQ(bar->TraceWindow()->Caption(), "Osc 1 [no file]");
    EXPECT_EQ(bar->Settings().timerMs, 40);
    EXPECT_TRUE(bar->Settings().saveOnClose);

    // SaveAsDefault writes the name and period into the DEFAULT section and also renames the
    // caption.
    bar->ApplySettingsOutcome(OscSettingsDialog::SaveAsDefault, "Alpha", 30, false);
    EXPECT_EQ(bar->TraceWindow()->Caption(), "Osc 1 Alpha[no file]");
    ProfileFile file(settings_.ConfigPath);
    EXPECT_EQ(file.ReadString("DEFAULT", "OscName", ""), "Alpha");
    EXPECT_EQ(file.ReadInt("DEFAULT", "Timer", 0), 30);

    ASSERT_TRUE(bar->ApplyEdit(CViewBar::kScaleEdit, "7"));
    // SaveNow writes the view's current values to its own section, which is why the 7 entered just
    // before is found there.
    bar->ApplySettingsOutcome(OscSettingsDialog::SaveNow, "Beta", 30, false);
    EXPECT_EQ(file.ReadInt("Osc 1", "Scale", 0), 7);

    // LoadDefault takes the name from DEFAULT, and the scale goes back to 20 even though 7 was
    // entered and saved to the view's section.
    bar->ApplySettingsOutcome(OscSettingsDialog::LoadDefault, "", 0, false);
    EXPECT_EQ(bar->Settings().name, "Alpha");
    EXPECT_EQ(bar->Settings().scale, 20);

    // An invalid period keeps the dialog open.
    OscSettingsDialog dialog({"x", 20, false});
    dialog.TimerEdit()->setText("0");
    dialog.Press(OscSettingsDialog::Ok);
    EXPECT_EQ(dialog.result(), 0);
    dialog.TimerEdit()->setText("999");
    dialog.Press(OscSettingsDialog::SaveNow);
    EXPECT_EQ(dialog.result(), OscSettingsDialog::SaveNow);
    EXPECT_EQ(dialog.Result().timerMs, 999);
}

// Both events are sent straight to the widget with sendEvent, so they are handled before this
// returns without running an event loop. The release lists no buttons as still held.
void Press(QWidget* w, QPoint at, Qt::MouseButton button) {
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

TEST_F(OscViewFixture, PanelAndCaptionButtonsCloseToggleAndActivate) {
    auto bar = NewView();
    ASSERT_EQ(bar->Id(), kViewId);
    // Returns only the newest posted event, or a default ViewEvent when nothing was posted, so the
    // holds_alternative checks fail instead of indexing an empty vector.
    auto last = [this] {
        std::vector<ViewEvent> posted = frame_.Take();
        return posted.empty() ? ViewEvent{} : posted.back();
    };
    static_cast<QAbstractButton*>(bar->Control(CViewBar::kCloseButton))->click();
    const ViewEvent closed = last();
    ASSERT_TRUE(std::holds_alternative<msg::CloseView>(closed));
    EXPECT_EQ(std::get<msg::CloseView>(closed).view, kViewId);

    CTraceWnd* trace = bar->TraceWindow();
    // The window is placed docked with known rectangles so that the caption's buttons have a
    // geometry to click on.
    trace->Place(true, {0, 0, 400, 300}, {100, 100, 500, 400});
    Press(trace, trace->CloseButton().center(), Qt::LeftButton);
    const ViewEvent closedFromCaption = last();
    ASSERT_TRUE(std::holds_alternative<msg::CloseView>(closedFromCaption));
    EXPECT_EQ(std::get<msg::CloseView>(closedFromCaption).view, kViewId);

    // A right click anywhere on the caption, or the button, floats and docks.
    Press(trace, QPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(trace->Docked());
    EXPECT_TRUE(trace->isWindow());
    Press(trace, trace->DockButton().center(), Qt::LeftButton);
    EXPECT_TRUE(trace->Docked());
    EXPECT_FALSE(trace->isWindow());

    // A click in the plot: this view became active, from its window.
    Press(trace, QPoint(50, 100), Qt::LeftButton);
    const ViewEvent activated = last();
    ASSERT_TRUE(std::holds_alternative<msg::ViewActivated>(activated));
    EXPECT_FALSE(std::get<msg::ViewActivated>(activated).fromPanel);
    EXPECT_EQ(std::get<msg::ViewActivated>(activated).view, kViewId);
}

TEST_F(OscViewFixture, TheViewThreadDrawsPostedBlocks) {
    auto bar = NewView();
    // Marking position 0 as displayed and posting SelectionChanged gives the view one trace before
    // data arrives. The window is added and shown, and events are processed so it has a size to
    // draw into.
    bar->Settings().displayMap[0] = 255;
    bar->Inbox().Post(msg::SelectionChanged{});
    CTraceWnd* trace = bar->TraceWindow();
    area_.addSubWindow(trace)->resize(400, 300);
    trace->show();
    QApplication::processEvents();

    test::FakeChannels fake({0});
    // The block holds 41 values per channel, the previous one followed by 40 new ones, so NewData
    // announces 40.
    const auto& entries = fake.Block({std::vector<int32_t>(41, 1000)}, std::vector<int32_t>(41, 0));
    ChannelList list;
    for (const AcqChannel& c : entries) list.Append(c);
    bar->TraceInbox()->Post(msg::NewData{40, &list});
    // The block is drawn in the view thread; wait for it without a time limit
    // of our own (ctest's timeout ends a hung run).
    for (;;) {
        {
            // The lock is held only for the check and released before sleeping, so the view thread
            // can take it to draw.
            std::lock_guard lock(bar->Screen()->viewLock);
            if (!bar->Screen()->renderer.Ring().Empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(bar->Screen()->viewLock);
    // The renderer's position has moved by the 40 new values only.
    EXPECT_EQ(bar->Screen()->renderer.Pos(), 40);
    EXPECT_GT(bar->Screen()->renderer.PlotWidth(), 0);
}

}  // namespace
}  // namespace ondrix
