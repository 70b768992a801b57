// The settings pages for colours, the trigger view and the offset mapping:
// what typing, spinning and choosing do to each page's copy, what Apply
// stores (and leaves alone), and the trigger strip a live view draws after
// the trigger page was applied.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <optional>
#include <vector>

#include "dsp/DisplayFilter.h"
#include "settings/ProgramSettings.h"
#include "shell/ColorsPage.h"
#include "shell/OffsetsPage.h"
#include "shell/TriggerViewPage.h"
#include "views/LiveViewState.h"
#include "views/SpinButtons.h"
#include "views/TraceDeriver.h"
#include "views/TraceLayout.h"
#include "views/TraceRenderer.h"
#include "views/TriggerStrip.h"
#include "views/ViewImage.h"
#include "views/ViewTestSupport.h"
#include "widgets/ColorChooser.h"
#include "widgets/ColorListDelegate.h"
#include "widgets/ColorSwatch.h"
#include "widgets/QtColorChooser.h"

namespace ondrix {
namespace {

// Answers each Choose with the next scripted answer (empty: cancelled) and
// notes the colour it was opened with.
class ScriptedChooser : public ColorChooser {
  public:
    // The offered colour is recorded before answering, so tests can check it even when the choice
    // is cancelled. An empty queue also counts as a cancel.
    std::optional<uint32_t> Choose(QWidget*, uint32_t current) override {
        offered.push_back(current);
        if (answers.empty()) return std::nullopt;
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<uint32_t>> answers;
    std::vector<uint32_t> offered;
};

// Activation is awaited because the focus checks need an active window. A failed ASSERT only
// leaves this helper, not the calling test.
void Show(QWidget& page) {
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
}

// Types into an edit that has the focus, then gives the focus to another control.
void TypeAndLeave(QLineEdit& edit, const QString& text, QWidget& next) {
    // The ASSERT makes sure the edit really holds the focus. Otherwise moving the focus away would
    // never trigger the page's check on leaving.
    edit.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(edit.hasFocus());
    edit.setText(text);
    next.setFocus(Qt::TabFocusReason);
    // What the page queued for after the focus change.
    QCoreApplication::processEvents();
}

void Click(QWidget& widget) {
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, widget.rect().center());
}

// The widget is rendered off screen and its centre pixel read, to compare with ToRgb of the
// expected colour.
QRgb Centre(QWidget& widget) {
    return widget.grab().toImage().pixel(widget.width() / 2, widget.height() / 2);
}

// Colours 0x00010100 * (i + 1) differ from each other, so original entries can be told apart from
// appended ones. For example, i = 2 gives 0x00030300.
std::vector<uint32_t> Numbered(int n) {
    std::vector<uint32_t> colors;
    for (int i = 0; i < n; ++i) colors.push_back(0x00010100u * static_cast<uint32_t>(i + 1));
    return colors;
}

// ---- Colors -----------------------------------------------------------------

struct CountCase {
    const char* typed;
    int listSize;
    int count;
    // Each appended entry at list index i is kDefaultCycle[i % 8]. Growing a list of 9 to 10
    // therefore appends index 9 % 8 = 1.
    std::vector<int> added;  // DefaultCycle indices appended to the list
};

// "0" and "-5" clamp to 1, and "100" clamps to 64 by appending 56 cycle colours. A count below the
// list size ("5") never shrinks the list, and " 10 " is read despite its spaces.
const CountCase kCountCases[] = {
    {"0", 8, 1, {}},
    {"-5", 8, 1, {}},
    {"100", 8, 64, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2,
                    3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5,
                    6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7}},
    {"12", 8, 12, {0, 1, 2, 3}},
    {" 10 ", 9, 10, {1}},
    {"5", 8, 5, {}},
};

class ColorsPageTest : public testing::Test {
  protected:
    // ColorSet 2 is the mode in which the count edit and the list are enabled.
    void SetUp() override {
        settings.ColorSet = 2;
        settings.ColorList = Numbered(8);
        settings.NumColors = 8;
    }
    // A new page each time, so every loop pass starts from a copy of the current settings.
    ColorsPage& Open() {
        page = std::make_unique<ColorsPage>(settings, chooser);
        Show(*page);
        return *page;
    }
    // The list must hold the listSize Numbered originals unchanged, followed by the cycle colours
    // the case lists as appended.
    void ExpectList(const std::vector<uint32_t>& list, const CountCase& c) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(c.listSize) + c.added.size());
        const auto before = Numbered(c.listSize);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const uint32_t expected = i < before.size()
                                          ? before[i]
                                          : ProgramSettings::kDefaultCycle[static_cast<std::size_t>(
                                                c.added[i - before.size()])];
            EXPECT_EQ(list[i], expected) << i;
        }
    }

    ProgramSettings settings;
    ScriptedChooser chooser;
    std::unique_ptr<ColorsPage> page;
};

TEST_F(ColorsPageTest, TypedCountIsHeldToOneToSixtyFourAndExtendsTheListWhenLeft) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(c.typed);
        settings.ColorList = Numbered(c.listSize);
        ColorsPage& p = Open();
        TypeAndLeave(p.CountEdit(), c.typed, p.ColorList());
        EXPECT_EQ(p.Copy().NumColors, c.count);
        EXPECT_EQ(p.CountEdit().text(), QString::number(c.count));
        EXPECT_EQ(p.ColorList().count(), c.count);
        ExpectList(p.Copy().ColorList, c);
        // The live settings wait for Apply.
        EXPECT_EQ(settings.NumColors, 8);
    }
}

// Apply reads the typed text itself, without the edit ever losing the focus.
TEST_F(ColorsPageTest, ApplyReadsTheTypedCountIntoTheSettings) {
    for (const CountCase& c : kCountCases) {
        SCOPED_TRACE(c.typed);
        settings.ColorList = Numbered(c.listSize);
        settings.NumColors = 8;
        ColorsPage& p = Open();
        p.CountEdit().setText(c.typed);
        ASSERT_TRUE(p.Apply());
        EXPECT_EQ(settings.NumColors, c.count);
        ExpectList(settings.ColorList, c);
    }
}

// Leaving an edit holding "1x" keeps the focus there and the copy at 8. BGcolor is changed
// directly in the settings so the test can show that a refused Apply stores nothing at all and
// emits no Applied. Leave is refused too, with the bad text selected.
TEST_F(ColorsPageTest, ACountThatIsNoNumberKeepsTheFocusAndRefusesApply) {
    ColorsPage& p = Open();
    QSignalSpy applied(&p, &ColorsPage::Applied);
    TypeAndLeave(p.CountEdit(), "1x", p.ColorList());
    EXPECT_TRUE(p.CountEdit().hasFocus());
    EXPECT_EQ(p.Copy().NumColors, 8);
    settings.BGcolor = 0x00123456;
    EXPECT_FALSE(p.Apply());
    EXPECT_FALSE(p.Leave());
    EXPECT_TRUE(p.CountEdit().hasFocus());
    EXPECT_EQ(p.CountEdit().selectedText(), "1x");
    EXPECT_EQ(settings.BGcolor, 0x00123456u);
    EXPECT_EQ(applied.count(), 0);
    p.CountEdit().setText("3");
    EXPECT_TRUE(p.Apply());
    EXPECT_EQ(settings.NumColors, 3);
    // Left in a mode without the edit, such a text gives way to the count.
    p.CountEdit().setText("x");
    p.ModeButton(0).click();
    EXPECT_TRUE(p.Apply());
    EXPECT_EQ(p.CountEdit().text(), "3");
    EXPECT_EQ(settings.ColorSet, 0);
}

struct SpinCase {
    int count;
    int listSize;
    int step;
    int expected;
};

// Going up from 7 appends kDefaultCycle[7 % 8]. The 1-going-down and 64-going-up cases stay
// clamped, yet each click still emits Changed exactly once.
TEST_F(ColorsPageTest, SpinButtonsStepTheCountWithinRangeAndExtendTheList) {
    const SpinCase cases[] = {{7, 7, +1, 8}, {1, 8, -1, 1}, {64, 64, +1, 64}, {8, 8, -1, 7}};
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.count);
        settings.ColorList = Numbered(c.listSize);
        settings.NumColors = c.count;
        ColorsPage& p = Open();
        QSignalSpy changed(&p, &ColorsPage::Changed);
        Click(c.step > 0 ? *p.CountSpin().Up() : *p.CountSpin().Down());
        EXPECT_EQ(p.Copy().NumColors, c.expected);
        EXPECT_EQ(p.CountEdit().text(), QString::number(c.expected));
        EXPECT_EQ(p.ColorList().count(), c.expected);
        EXPECT_EQ(changed.count(), 1);
        const auto& list = p.Copy().ColorList;
        // Stepping down never shrinks the list, so its size is the larger of the old size and the
        // new count.
        ASSERT_EQ(static_cast<int>(list.size()), std::max(c.listSize, c.expected));
        if (c.expected > c.listSize) {
            EXPECT_EQ(list[static_cast<std::size_t>(c.listSize)],
                      ProgramSettings::kDefaultCycle[static_cast<std::size_t>(c.listSize % 8)]);
        }
    }
}

TEST_F(ColorsPageTest, ApplyStoresOnlyTheColourSettings) {
    // The fields set next belong to other pages of the same sheet. They change after this page
    // took its copy, and Apply must leave them as they are.
    ColorsPage& p = Open();
    // Another page of the same sheet changes its own settings meanwhile.
    settings.Folder = "/data/eeg";
    settings.FileFolder = 0;
    settings.OffsMv2 = 95;
    settings.OffsColor3 = 0x00ABCDEF;
    settings.TrigAct = 0x1234;
    settings.TrigColors[5] = 0x00777777;
    // The answers go in click order: the first to the background swatch, the second to the bipolar
    // swatch. That swatch only becomes usable after the box is clicked, which is also what stores
    // bBPsep as 1.
    chooser.answers = {0x00102030u, 0x00405060u};
    Click(p.BackgroundSwatch());
    p.BipolarBox().click();
    Click(p.BipolarSwatch());
    p.ModeButton(1).click();
    ASSERT_TRUE(p.Apply());
    EXPECT_EQ(settings.BGcolor, 0x00102030u);
    EXPECT_EQ(settings.BGBPcolor, 0x00405060u);
    EXPECT_EQ(settings.bBPsep, 1);
    EXPECT_EQ(settings.ColorSet, 1);
    EXPECT_EQ(settings.Folder, "/data/eeg");
    EXPECT_EQ(settings.FileFolder, 0);
    EXPECT_EQ(settings.OffsMv2, 95);
    EXPECT_EQ(settings.OffsColor3, 0x00ABCDEFu);
    EXPECT_EQ(settings.TrigAct, 0x1234);
    EXPECT_EQ(settings.TrigColors[5], 0x00777777u);
}

// A cancelled choice leaves the copy and the painted swatch as they were and emits no Changed, but
// the chooser is still offered the current colour.
TEST_F(ColorsPageTest, OnlyAConfirmedChoiceChangesASwatch) {
    settings.BGcolor = 0x00000000;
    ColorsPage& p = Open();
    QSignalSpy changed(&p, &ColorsPage::Changed);
    chooser.answers = {std::nullopt};
    Click(p.BackgroundSwatch());
    EXPECT_EQ(chooser.offered, std::vector<uint32_t>{0x00000000u});
    EXPECT_EQ(p.Copy().BGcolor, 0x00000000u);
    EXPECT_EQ(Centre(p.BackgroundSwatch()), ToRgb(0x00000000));
    EXPECT_EQ(changed.count(), 0);

    chooser.answers = {0x000080FFu};
    Click(p.BackgroundSwatch());
    EXPECT_EQ(p.Copy().BGcolor, 0x000080FFu);
    EXPECT_EQ(Centre(p.BackgroundSwatch()), ToRgb(0x000080FF));
    EXPECT_EQ(changed.count(), 1);
    // Opened again, the chooser starts from the colour chosen.
    Click(p.BackgroundSwatch());
    EXPECT_EQ(chooser.offered.back(), 0x000080FFu);
}

// A click on a list entry emits Changed even when the chooser is cancelled. processEvents lets
// whatever the click queued run before the checks.
TEST_F(ColorsPageTest, ChoosingAListEntryMarksTheChangeEvenWhenCancelled) {
    ColorsPage& p = Open();
    QSignalSpy changed(&p, &ColorsPage::Changed);
    QListWidget& list = p.ColorList();
    const auto clickRow = [&](int row) {
        const QRect r = list.visualItemRect(list.item(row));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCoreApplication::processEvents();
    };
    chooser.answers = {std::nullopt, 0x00C0FFEEu, 0x00BEEF00u};
    clickRow(2);
    EXPECT_EQ(chooser.offered, std::vector<uint32_t>{Numbered(8)[2]});
    EXPECT_EQ(p.Copy().ColorList[2], Numbered(8)[2]);
    EXPECT_EQ(changed.count(), 1);
    // The same entry again: it opens the chooser again.
    clickRow(2);
    EXPECT_EQ(p.Copy().ColorList[2], 0x00C0FFEEu);
    // The new colour must reach the item's ColorRole data and its painted pixel. A pixel just
    // inside the item's left edge shows the black frame.
    EXPECT_EQ(list.item(2)->data(ColorListDelegate::ColorRole).value<uint32_t>(), 0x00C0FFEEu);
    EXPECT_EQ(changed.count(), 2);
    const QImage shown = list.viewport()->grab().toImage();
    const QRect r = list.visualItemRect(list.item(2));
    EXPECT_EQ(shown.pixel(r.center()), ToRgb(0x00C0FFEE));
    EXPECT_EQ(shown.pixel(r.left() + 1, r.center().y()), qRgb(0, 0, 0));  // the frame
    clickRow(7);
    EXPECT_EQ(p.Copy().ColorList[7], 0x00BEEF00u);
    ASSERT_TRUE(p.Apply());
    EXPECT_EQ(settings.ColorList[2], 0x00C0FFEEu);
    EXPECT_EQ(settings.ColorList[7], 0x00BEEF00u);
}

// For each mode, only that mode's controls are enabled. Disabled swatches, and the list outside
// cycle mode, paint the button face instead of their colour.
TEST_F(ColorsPageTest, OnlyTheSelectedModesControlsAreEnabledAndPainted) {
    settings.ColorOne = 0x000000FF;
    settings.Color2Odd = 0x0000FF00;
    settings.Color2Even = 0x00FF0000;
    settings.BGBPcolor = 0x00808000;
    settings.bBPsep = 0;
    ColorsPage& p = Open();
    const QRgb face = p.palette().color(QPalette::Active, QPalette::Button).rgb();
    const auto shows = [&](ColorSwatch& s, bool enabled, uint32_t colour) {
        EXPECT_EQ(s.isEnabled(), enabled);
        EXPECT_EQ(Centre(s), enabled ? ToRgb(colour) : face);
    };
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        p.ModeButton(mode).click();
        shows(p.OneSwatch(), mode == 0, 0x000000FF);
        shows(p.OddSwatch(), mode == 1, 0x0000FF00);
        shows(p.EvenSwatch(), mode == 1, 0x00FF0000);
        EXPECT_EQ(p.CountEdit().isEnabled(), mode == 2);
        EXPECT_EQ(p.ColorList().isEnabled(), mode == 2);
        // Out of cycle mode the list shows no colours, only the button face.
        const QImage list = p.ColorList().viewport()->grab().toImage();
        const QRect r = p.ColorList().visualItemRect(p.ColorList().item(0));
        EXPECT_EQ(list.pixel(r.center()), mode == 2 ? ToRgb(Numbered(8)[0]) : face);
    }
    // While bBPsep is 0 the bipolar swatch is disabled, so the colour argument 0 is not compared.
    shows(p.BipolarSwatch(), false, 0);
    p.BipolarBox().click();
    shows(p.BipolarSwatch(), true, 0x00808000);
}

// ---- Trigger View -----------------------------------------------------------

TEST(TriggerViewPage, LevelsAndColoursGoIntoTrigActAndTrigColorsAtApply) {
    // Bit i of TrigAct set means input i is HIGH. The default 0xFFFC leaves inputs 0 and 1 LOW.
    // Toggling input 0 to HIGH gives 0xFFFD, and clearing bit 15 gives 0x7FFD. Changed counts the
    // two level clicks plus the one confirmed colour, not the cancelled one. TrigColors[8] keeps
    // its default, kDefaultCycle[0].
    ProgramSettings settings;
    ScriptedChooser chooser;
    TriggerViewPage page(settings, chooser);
    Show(page);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(page.LevelButton(i).text(), i < 2 ? "LOW" : "HIGH") << i;
        EXPECT_EQ(page.Swatch(i).Color(), settings.TrigColors[static_cast<std::size_t>(i)]);
    }
    QSignalSpy changed(&page, &TriggerViewPage::Changed);
    page.LevelButton(0).click();
    page.LevelButton(15).click();
    EXPECT_EQ(page.LevelButton(0).text(), "HIGH");
    EXPECT_EQ(page.LevelButton(15).text(), "LOW");
    chooser.answers = {std::nullopt, 0x00ABCDEFu};
    Click(page.Swatch(9));
    EXPECT_EQ(page.Swatch(9).Color(), settings.TrigColors[9]);
    Click(page.Swatch(9));
    EXPECT_EQ(Centre(page.Swatch(9)), ToRgb(0x00ABCDEF));
    EXPECT_EQ(changed.count(), 3);
    // Nothing reaches the settings before Apply.
    EXPECT_EQ(settings.TrigAct, 0xFFFC);
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(settings.TrigAct, 0x7FFD);
    EXPECT_EQ(settings.TrigColors[9], 0x00ABCDEFu);
    EXPECT_EQ(settings.TrigColors[8], ProgramSettings::kDefaultCycle[0]);
}

// A live view: the page's Applied reaches the view's state as the main
// window passes it on, and the renderer takes the state's colours at every
// block, as the view thread does.
TEST(TriggerViewPage, ALiveViewsStripUsesTheAppliedSettingsFromTheNextBlock) {
    ProgramSettings settings;
    // Colours 0x80 + i make every input's strip colour distinct.
    for (std::size_t i = 0; i < 16; ++i) {
        settings.TrigColors[i] = 0x00000080 + static_cast<uint32_t>(i);
    }
    ScriptedChooser chooser;
    TriggerViewPage page(settings, chooser);
    LiveViewState state;
    state.PublishColors(ViewColors::From(settings));
    // The connection republishes the colours on Applied, the way the main window passes them to a
    // view.
    QObject::connect(&page, &TriggerViewPage::Applied,
                     [&] { state.PublishColors(ViewColors::From(settings)); });

    TraceLayout layout;
    TraceRenderer renderer;
    renderer.SetColors(state.Colors());
    renderer.SetRate(100, 1);
    renderer.Resize(130, 200);  // plot 100 columns for 100 status samples
    renderer.SetLayout(layout);
    DisplayFilter filter;
    filter.Rebuild(0, 0, 0, 100);
    TraceDeriver deriver;
    test::FakeChannels channels({}, 100, 100);
    // Each block holds 30 samples with every input bit at 1. The renderer takes the state's
    // colours before each block, so settings applied between blocks show from the next one.
    const auto drawBlock = [&] {
        // Every input at 1 for 30 samples.
        const auto& list = channels.Block({}, std::vector<int32_t>(31, 0xFFFF));
        deriver.Read(list.data(), 1, 30, layout);
        deriver.Finish(layout, filter);
        renderer.SetColors(state.Colors());
        renderer.DrawBlock(deriver, DrawParams{}, false);
    };
    drawBlock();
    chooser.answers = {0x0000FFFFu};
    page.LevelButton(0).click();  // input 0 now active high
    page.LevelButton(5).click();  // input 5 now active low
    Click(page.Swatch(2));
    // Not applied yet: the next block still shows the old settings.
    drawBlock();
    ASSERT_TRUE(page.Apply());
    drawBlock();

    const QImage& image = renderer.Ring().Write().image;
    // An input is drawn in its colour only when it is active high, since every input is at 1; an
    // active-low input is drawn grey. Pixels at x 10 and 45 fall in the first two blocks, before
    // Apply. Pixels at 61 and 89 fall in the third block. So input 0 turns from grey to its
    // colour, input 5 the other way, and input 2 takes its new colour.
    const QRgb grey = ToRgb(TriggerStrip::kInactive);
    struct Expect {
        int input;
        QRgb before, after;
    };
    const Expect expects[] = {
        {0, grey, ToRgb(0x00000080)},
        {1, grey, grey},
        {2, ToRgb(0x00000082), ToRgb(0x0000FFFF)},
        {5, ToRgb(0x00000085), grey},
        {15, ToRgb(0x0000008F), ToRgb(0x0000008F)},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.input);
        // Two rows of each input's strip are checked, at y and y + 1.
        const int y = TriggerStrip::RowY(200, e.input);
        EXPECT_EQ(image.pixel(10, y), e.before);
        EXPECT_EQ(image.pixel(45, y + 1), e.before);
        EXPECT_EQ(image.pixel(61, y), e.after);
        EXPECT_EQ(image.pixel(89, y + 1), e.after);
    }
}

// ---- Offsets ----------------------------------------------------------------

struct ThresholdCase {
    // k picks OffsMv1 to OffsMv4 by index 0 to 3.
    int k;  // OffsMv(k + 1)
    const char* typed;
    bool accepted;
};

// The page opens with 30, 80, 150, 200.
const ThresholdCase kThresholdCases[] = {
    {1, "29", false},  {1, "30", true}, {1, "150", true},  {1, "151", false}, {0, "0", true},
    {0, "-1", false},  {0, "80", true}, {3, "255", true},  {3, "256", false}, {3, "150", true},
    {3, "149", false}, {2, "", false},  {2, "1 0", false}, {2, "+100", true}, {2, "abc", false},
};

class OffsetsPageTest : public testing::Test {
  protected:
    OffsetsPage& Open() {
        page = std::make_unique<OffsetsPage>(settings, chooser);
        Show(*page);
        return *page;
    }
    ProgramSettings settings;
    ScriptedChooser chooser;
    std::unique_ptr<OffsetsPage> page;
};

// Each threshold must lie between its neighbours, inclusive. OffsMv2 accepts 30 to 150, OffsMv1
// accepts 0 up to 80, and OffsMv4 accepts 150 to 255. An empty text, inner spaces or letters are
// refused, while "+100" is read as 100.
TEST_F(OffsetsPageTest, ThresholdsStayBetweenTheirNeighboursWhenTheEditIsLeft) {
    for (const ThresholdCase& c : kThresholdCases) {
        SCOPED_TRACE(std::string("OffsMv") + std::to_string(c.k + 1) + " = '" + c.typed + "'");
        OffsetsPage& p = Open();
        const int before = p.Threshold(c.k);
        QLineEdit& edit = p.ThresholdEdit(c.k);
        // The edit that takes the focus is always a different one from the edit being tested.
        QLineEdit& other = p.ThresholdEdit(c.k == 0 ? 1 : 0);
        TypeAndLeave(edit, c.typed, other);
        // An accepted value lets the focus move on. A refused one restores the old number, keeps
        // the focus and selects the whole text.
        if (c.accepted) {
            EXPECT_EQ(p.Threshold(c.k), QString(c.typed).toInt());
            EXPECT_TRUE(other.hasFocus());
        } else {
            EXPECT_EQ(p.Threshold(c.k), before);
            EXPECT_EQ(edit.text(), QString::number(before));
            EXPECT_TRUE(edit.hasFocus());
            EXPECT_EQ(edit.selectedText(), edit.text());
        }
        // The settings wait for Apply.
        EXPECT_EQ(settings.OffsMv1, 30);
        EXPECT_EQ(settings.OffsMv4, 200);
    }
}

// The settings are reset per case because an accepted Apply stores the value. A refused Apply also
// drops the swatch chosen just before, so OffsColor3 keeps its default and a following Leave is
// refused too.
TEST_F(OffsetsPageTest, ApplyChecksTheFocusedEditAndStoresTheValidValueWithThePage) {
    for (const ThresholdCase& c : kThresholdCases) {
        SCOPED_TRACE(std::string("OffsMv") + std::to_string(c.k + 1) + " = '" + c.typed + "'");
        settings = ProgramSettings();
        OffsetsPage& p = Open();
        chooser.answers = {0x00010203u};
        Click(p.SwatchOf(OffsetsPage::kClass3));
        QLineEdit& edit = p.ThresholdEdit(c.k);
        edit.setFocus(Qt::MouseFocusReason);
        edit.setText(c.typed);
        EXPECT_EQ(p.Apply(), c.accepted);
        // Pointers to the four fields let k index the one under test.
        const Relaxed<int32_t>* stored[] = {&settings.OffsMv1, &settings.OffsMv2, &settings.OffsMv3,
                                            &settings.OffsMv4};
        if (c.accepted) {
            EXPECT_EQ(stored[c.k]->Get(), QString(c.typed).toInt());
            EXPECT_EQ(settings.OffsColor3, 0x00010203u);
        } else {
            EXPECT_EQ(stored[c.k]->Get(), p.Threshold(c.k));
            EXPECT_EQ(settings.OffsColor3, ProgramSettings().OffsColor3);
            EXPECT_TRUE(edit.hasFocus());
            edit.setText(c.typed);
            EXPECT_FALSE(p.Leave());
        }
    }
}

// Each swatch is first cancelled and then confirmed, so Changed counts eight. The thresholds are
// typed in an order in which each value fits its neighbours when left: first 255 raises the top,
// then 0, then 200 for OffsMv3, and 200 for OffsMv2 fits below it.
TEST_F(OffsetsPageTest, ApplyStoresAllTwelveCopiesAndNothingElse) {
    OffsetsPage& p = Open();
    settings.Folder = "/elsewhere";
    settings.BGcolor = 0x00445566;
    const OffsetsPage::Swatch order[] = {OffsetsPage::kUnavailable, OffsetsPage::kOff,
                                         OffsetsPage::kNoData,      OffsetsPage::kClass1,
                                         OffsetsPage::kClass2,      OffsetsPage::kClass3,
                                         OffsetsPage::kClass4,      OffsetsPage::kClass5};
    QSignalSpy changed(&p, &OffsetsPage::Changed);
    for (uint32_t i = 0; i < 8; ++i) {
        chooser.answers = {std::nullopt, 0x00100000u + i};
        Click(p.SwatchOf(order[i]));  // cancelled
        Click(p.SwatchOf(order[i]));
    }
    EXPECT_EQ(changed.count(), 8);
    TypeAndLeave(p.ThresholdEdit(3), "255", p.ThresholdEdit(0));
    TypeAndLeave(p.ThresholdEdit(0), "0", p.ThresholdEdit(2));
    TypeAndLeave(p.ThresholdEdit(2), "200", p.ThresholdEdit(1));
    TypeAndLeave(p.ThresholdEdit(1), "200", p.SwatchOf(OffsetsPage::kOff));
    ASSERT_TRUE(p.Apply());
    EXPECT_EQ(settings.OffsColorAnavail, 0x00100000u);
    EXPECT_EQ(settings.OffsColorOff, 0x00100001u);
    EXPECT_EQ(settings.OffsColorNone, 0x00100002u);
    EXPECT_EQ(settings.OffsColor1, 0x00100003u);
    EXPECT_EQ(settings.OffsColor5, 0x00100007u);
    EXPECT_EQ(settings.OffsMv1, 0);
    EXPECT_EQ(settings.OffsMv2, 200);
    EXPECT_EQ(settings.OffsMv3, 200);
    EXPECT_EQ(settings.OffsMv4, 255);
    // OffsetColor(4) returns the kClass4 swatch's colour, 0x00100000 + 6.
    EXPECT_EQ(settings.OffsetColor(4), 0x00100006u);
    EXPECT_EQ(settings.Folder, "/elsewhere");
    EXPECT_EQ(settings.BGcolor, 0x00445566u);
}

// Tab runs from class 5 down to class 1, with each threshold edit placed between the two classes
// it separates. Entering an edit by Tab selects its text, and Backtab walks the same order back.
TEST_F(OffsetsPageTest, TabWalksThePageTopToBottomAndSelectsAThresholdsText) {
    OffsetsPage& p = Open();
    const std::vector<QWidget*> order = {&p.SwatchOf(OffsetsPage::kUnavailable),
                                         &p.SwatchOf(OffsetsPage::kOff),
                                         &p.SwatchOf(OffsetsPage::kNoData),
                                         &p.SwatchOf(OffsetsPage::kClass5),
                                         &p.ThresholdEdit(3),
                                         &p.SwatchOf(OffsetsPage::kClass4),
                                         &p.ThresholdEdit(2),
                                         &p.SwatchOf(OffsetsPage::kClass3),
                                         &p.ThresholdEdit(1),
                                         &p.SwatchOf(OffsetsPage::kClass2),
                                         &p.ThresholdEdit(0),
                                         &p.SwatchOf(OffsetsPage::kClass1)};
    order.front()->setFocus(Qt::OtherFocusReason);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        if (auto* edit = qobject_cast<QLineEdit*>(order[i])) {
            EXPECT_EQ(edit->selectedText(), edit->text()) << i;
        }
    }
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), order[i - 1]) << i;
    }
    // The keyboard clicks a swatch too.
    chooser.answers = {0x00FEDCBAu};
    // Space on the focused swatch opens the chooser just as a click would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(p.ColorOf(OffsetsPage::kUnavailable), 0x00FEDCBAu);
}

// ---- The toolkit's chooser ----------------------------------------------------

// Answers the next colour dialog once it is up: sets a custom colour and
// either picks `chosen` or cancels. Notes the colour it was opened with.
struct DialogScript {
    QColor chosen;
    QColor opened;
    void Arm(int customIndex, QColor custom) {
        // Choose is expected to block in a modal dialog. The zero-delay timer fires from inside
        // that dialog's event loop, when it is the active modal widget. An invalid chosen colour
        // cancels.
        QTimer::singleShot(0, [this, customIndex, custom] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = dialog->currentColor();
            QColorDialog::setCustomColor(customIndex, custom);
            if (chosen.isValid()) {
                dialog->setCurrentColor(chosen);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }
};

// A stored colour keeps red in its low byte, so 0x00332211 opens as (0x11, 0x22, 0x33) and
// QColor(10, 20, 30) comes back as 0x001E140A. Custom colours set during a dialog survive later
// choosers, and even a second PrepareCustomColors call, whether the dialog was confirmed or
// cancelled.
TEST(QtColorChooser, PreselectsTheCurrentColourAndSharesOneCustomTableForTheRun) {
    QtColorChooser::PrepareCustomColors();
    const auto start = QtColorChooser::StartColors();
    for (int i = 0; i < QtColorChooser::kCustomColors; ++i) {
        EXPECT_EQ(QColorDialog::customColor(i), start[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(start[0], ToColor(ProgramSettings::kDefaultCycle[0]));

    QtColorChooser first;
    DialogScript script{QColor(10, 20, 30), {}};
    script.Arm(12, QColor(1, 2, 3));
    EXPECT_EQ(first.Choose(nullptr, 0x00332211), std::optional<uint32_t>(0x001E140Au));
    EXPECT_EQ(script.opened, QColor(0x11, 0x22, 0x33));

    // Another chooser later in the run: the custom colour added is still there.
    QtColorChooser second;
    DialogScript cancel{QColor(), {}};
    cancel.Arm(3, QColor(4, 5, 6));
    EXPECT_EQ(second.Choose(nullptr, 0x00000000), std::nullopt);
    EXPECT_EQ(QColorDialog::customColor(12), QColor(1, 2, 3));
    QtColorChooser::PrepareCustomColors();
    EXPECT_EQ(QColorDialog::customColor(12), QColor(1, 2, 3));
    EXPECT_EQ(QColorDialog::customColor(3), QColor(4, 5, 6));
}

}  // namespace
}  // namespace ondrix
