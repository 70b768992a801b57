// The channel grid: layout and split, what it paints, and how clicks and
// drags select channels.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <array>
#include <vector>

#include "settings/ChannelLabel.h"
#include "settings/LabelTable.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {
namespace {

// A grid of a given client size, shown offscreen, with mouse helpers that
// aim at cells by (module row, column) as the layout places them.
class Grid : public testing::Test {
  protected:
    // Resizing comes before show and Initialise so the layout is computed for the given client
    // size. A Make with exg 0 hides the extra row, and single turns on single selection.
    void Make(int width, int height, int count, int exg = 1, bool single = false) {
        grid.resize(width, height);
        grid.show();
        grid.Initialise(single);
        grid.SetLayout(-1, count, exg);
    }
    // Column 0 of the client area holds the module letter, so data columns start one cell to the
    // right. With a cell width of 30, cell column 0 is centred at x = 30 + 15 = 45.
    QPoint CellCentre(int row, int cellColumn) const {
        const ChannelGridLayout& g = grid.Layout();
        return {(cellColumn + 1) * g.CellWidth() + g.CellWidth() / 2,
                row * g.CellHeight() + g.CellHeight() / 2};
    }
    // A point two pixels inside the letter cell of a row.
    QPoint Letter(int row) const { return {2, row * grid.Layout().CellHeight() + 2}; }
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent event(QEvent::MouseMove, at, grid.mapToGlobal(at), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&grid, &event);
    }
    // The press always lands at (1, 1). The tests expect it to act on the cell under the last
    // Move, which is why Click moves first.
    void Press() {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), grid.mapToGlobal(QPointF(1, 1)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&grid, &event);
    }
    void Click(QPoint at) {
        Move(at);
        Press();
    }
    // The first argument of each Notify emission, in emission order.
    static std::vector<int> Slots(const QSignalSpy& spy) {
        std::vector<int> touched;
        for (const QList<QVariant>& args : spy) touched.push_back(args.at(0).toInt());
        return touched;
    }

    ChannelGrid grid;
};

// With 64 channels, the control's shape decides how many rows each 32-channel module takes. For
// example, 100x600 gives 4 rows per module, 8 rows in all, and 32 / 4 = 8 columns.
TEST_F(Grid, SplitFollowsTheShapeOfTheControl) {
    struct Case {
        int width, height, rowsPerModule;
    } cases[] = {{1000, 60, 1}, {100, 600, 4}, {340, 90, 2}};
    for (const Case& c : cases) {
        Make(c.width, c.height, 64);
        EXPECT_EQ(grid.Layout().RowsPerModule(), c.rowsPerModule) << c.width << "x" << c.height;
        EXPECT_EQ(grid.Layout().Rows(), 2 * c.rowsPerModule);
        EXPECT_EQ(grid.Layout().Columns(), 32 / c.rowsPerModule);
        grid.SetLayout(2, -1, -1);
    }
}

// With 40 channels and one row per module, row 1 holds B01 to B08 in columns 0 to 7. Column 8
// would be slot 40, past the count, so it shows "No module". Dragging over column 9 (slot 41)
// emits nothing and leaves that slot clear.
TEST_F(Grid, CellsBeyondTheCountAreNoModule) {
    Make(1000, 60, 40);
    ASSERT_EQ(grid.Layout().RowsPerModule(), 1);
    Move(CellCentre(1, 7));
    EXPECT_EQ(grid.TooltipText().toStdString(), "B08");
    Move(CellCentre(1, 8));
    EXPECT_EQ(grid.TooltipText().toStdString(), "No module");
    QSignalSpy spy(&grid, &ChannelGrid::Notify);
    Move(CellCentre(1, 9), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(grid.Selection()[41], 0);
}

// Pixels inside cell (0, 0) that are not its fill colour: the label.
int LabelPixels(ChannelGrid& grid) {
    // The fill colour is sampled near the bottom-right corner of cell (0, 0), which spans x from
    // CellWidth to 2 * CellWidth. The first pixel row and column of the cell are skipped when
    // counting.
    grid.PaintBuffer();
    const QImage& image = grid.BackBuffer();
    const ChannelGridLayout& g = grid.Layout();
    const QRgb fill = image.pixel(g.CellWidth() * 2 - 2, g.CellHeight() - 2);
    int count = 0;
    for (int y = 1; y < g.CellHeight(); ++y) {
        for (int x = g.CellWidth() + 1; x < 2 * g.CellWidth(); ++x) {
            if (image.pixel(x, y) != fill) ++count;
        }
    }
    return count;
}

TEST_F(Grid, LabelsOnlyInCellsLargerThan16) {
    // 32 channels, two rows of 16 and the extra row: cells of exactly w x h.
    for (const int side : {16, 17}) {
        // Seventeen columns are the letter column plus 16 cells. The height holds three rows of
        // side pixels (two module rows and the extra row) plus three spare pixels, so both cell
        // sides come out as exactly side.
        Make(side * 17, 2 + 1 + 3 * side, 32);
        ASSERT_EQ(grid.Layout().CellWidth(), side);
        ASSERT_EQ(grid.Layout().CellHeight(), side);
        if (side > 16) {
            EXPECT_GT(LabelPixels(grid), 0);
        } else {
            EXPECT_EQ(LabelPixels(grid), 0);
        }
    }
}

// The click toggles cell 0, and each move into a new cell toggles that cell once. A second move
// inside the same cell emits nothing. Slot 3 started at 255 (on), so the drag turns it to 0; slots
// 0 to 9 otherwise end at 255 and slot 10 is untouched.
TEST_F(Grid, DragTogglesEachCellOnceInOrder) {
    Make(1000, 60, 64);
    QSignalSpy spy(&grid, &ChannelGrid::Notify);
    grid.Selection()[3] = 255;  // already on: the drag switches it off
    Click(CellCentre(0, 0));
    for (int c = 1; c < 10; ++c) {
        Move(CellCentre(0, c), Qt::LeftButton);
        Move(CellCentre(0, c) + QPoint(2, 1), Qt::LeftButton);  // same cell again
    }
    EXPECT_EQ(Slots(spy), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int s = 0; s < 10; ++s) EXPECT_EQ(grid.Selection()[s], s == 3 ? 0 : 255) << s;
    EXPECT_EQ(grid.Selection()[10], 0);
}

// Slot 32 (B01) is disabled, so B02 (slot 33) decides. It is on, so a letter press switches every
// enabled channel 33 to 63 off and emits -1 once. The disabled slot keeps its odd value 7. B02 is
// now off, so a second press turns the module back on.
TEST_F(Grid, LetterClickSetsTheModuleFromItsFirstEnabledChannel) {
    Make(1000, 60, 64);
    std::array<uint8_t, 640> mask{};
    mask.fill(1);
    mask[32] = 0;  // B01 cannot be chosen: B02 decides
    grid.SetEnableMask(mask.data());
    for (int s = 32; s < 64; ++s) grid.Selection()[s] = 255;
    grid.Selection()[32] = 7;
    QSignalSpy spy(&grid, &ChannelGrid::Notify);
    Move(Letter(1));
    EXPECT_EQ(grid.TooltipText().toStdString(), "B 1-32");
    Press();
    EXPECT_EQ(Slots(spy), std::vector<int>{-1});
    EXPECT_EQ(grid.Selection()[32], 7);
    for (int s = 33; s < 64; ++s) EXPECT_EQ(grid.Selection()[s], 0) << s;
    Press();
    for (int s = 33; s < 64; ++s) EXPECT_EQ(grid.Selection()[s], 255) << s;
}

// In single mode, row 1 column 3 is slot 32 + 3 = 35, and clicking it clears slots 5 and 40. A
// letter click in this mode changes nothing and emits nothing, so the spy holds only 35.
TEST_F(Grid, SingleSelectionKeepsOneCell) {
    Make(1000, 60, 64, 1, true);
    grid.Selection()[5] = 255;
    grid.Selection()[40] = 255;
    QSignalSpy spy(&grid, &ChannelGrid::Notify);
    Click(CellCentre(1, 3));
    for (int s = 0; s < 640; ++s) EXPECT_EQ(grid.Selection()[s], s == 35 ? 255 : 0) << s;
    Click(Letter(0));
    EXPECT_EQ(Slots(spy), std::vector<int>{35});
    EXPECT_EQ(grid.Selection()[35], 255);
}

// With ExgSpan 2, each external input covers two columns. Column 0 gives slot 256 (Ext1), and
// column 5 gives input 5 / 2 = 2, slot 258. Column 16 lies past the eight inputs (8 * 2 = 16), so
// its tooltip is empty.
TEST_F(Grid, ExtraRowFollowsItsInputs) {
    Make(1000, 60, 64);
    ASSERT_EQ(grid.Layout().ExgSpan(), 2);
    QSignalSpy spy(&grid, &ChannelGrid::Notify);
    const int exgRow = grid.Layout().Rows();
    // The first column of the row is Ext1, each input two columns wide.
    Click(CellCentre(exgRow, 0));
    Click(CellCentre(exgRow, 5));
    Move(CellCentre(exgRow, 16));
    EXPECT_EQ(grid.TooltipText().toStdString(), "");
    Move(Letter(exgRow));
    EXPECT_EQ(grid.TooltipText().toStdString(), "Ext 1-8");
    EXPECT_EQ(Slots(spy), (std::vector<int>{256, 258}));
}

// With the extra row hidden, a point just below the module rows hits no cell. The tooltip is
// empty, the press emits only -1, and no slot changes.
TEST_F(Grid, HiddenExtraRowSelectsNothing) {
    Make(1000, 60, 64, 0);
    QSignalSpy spy(&grid, &ChannelGrid::Notify);
    const int below = grid.Layout().Rows() * grid.Layout().CellHeight() + 1;
    Move(QPoint(grid.Layout().CellWidth() * 3, below));
    EXPECT_EQ(grid.TooltipText().toStdString(), "");
    Press();
    EXPECT_EQ(Slots(spy), std::vector<int>{-1});
    for (int s = 0; s < 640; ++s) ASSERT_EQ(grid.Selection()[s], 0) << s;
}

// A table label wins and is cut to seven characters ("VeryLongName" becomes "VeryLon"). Without
// one, the slot names its position: 68 is module C (68 / 32 = 2), channel 68 % 32 + 1 = 5, giving
// "C05". Slot 255 gives "H32", and from slot 256 on the inputs are Ext1 onward, so 258 is "Ext3".
TEST(ChannelLabelRule, LabelsAndPositionNames) {
    LabelTable labels;
    labels.SetLabel(0, "Fp1");
    labels.SetLabel(1, "VeryLongName");
    labels.SetLabel(257, "HEOG");
    struct Case {
        int slot;
        const LabelTable* table;
        const char* name;
    } cases[] = {{0, &labels, "Fp1"},    {1, &labels, "VeryLon"}, {68, &labels, "C05"},
                 {257, &labels, "HEOG"}, {258, &labels, "Ext3"},  {0, nullptr, "A01"},
                 {255, nullptr, "H32"}};
    for (const Case& c : cases) EXPECT_EQ(ChannelLabelOfSlot(c.slot, c.table), c.name) << c.slot;
}

}  // namespace
}  // namespace ondrix
