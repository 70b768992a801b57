/*
 * Tests the bipolar-pair dialog by sending real mouse events to its two channel grids and clicking
 * its buttons, then reading the pair, name, result code and messages it produced. Every test gets
 * a fresh dialog from Open, which builds the inputs from the fixture's state array and collects
 * each message passed to the tell callback in told_. A test that changes states_ must do so before
 * Open to affect the grids.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "views/BipolarDialog.h"
#include "views/ViewTestSupport.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {
namespace {

// Moves onto the cell of a slot and clicks it, as the user would.
void ClickSlot(ChannelGrid* grid, int slot) {
    const ChannelGridLayout& g = grid->Layout();
    // Slots run 32 to a module, so slot 33 is module 1, electrode 1. With more than one column
    // that gives row RowsPerModule() and column 2, because the +1 skips the grid's first column.
    const int module = slot / 32;
    const int electrode = slot % 32;
    const int row = module * g.RowsPerModule() + electrode / g.Columns();
    const int column = electrode % g.Columns() + 1;
    // Aims at the cell's centre, so rounding cannot land the click on a neighbouring cell.
    const QPointF at(column * g.CellWidth() + g.CellWidth() / 2,
                     row * g.CellHeight() + g.CellHeight() / 2);
    const QPointF global = grid->mapToGlobal(at);
    // The pointer moves onto the cell before pressing, so the grid gets the same sequence of
    // events a real click produces.
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
}

class BipolarDialogFixture : public testing::Test {
  protected:
    void SetUp() override {
        test::App();
        // Every slot starts nonzero. SwitchedOffCellsCannotBePicked sets a slot to 0 to make that
        // cell unpickable.
        states_.fill(255);
    }

    std::unique_ptr<BipolarDialog> Open(BipolarPair pair = {}, bool exists = false) {
        BipolarDialog::Inputs in;
        in.states = states_.data();
        // Only the first 64 states are shown, which is two modules of 32, so every slot clicked in
        // these tests stays below 64.
        in.count = 64;
        in.exg = true;
        in.pair = pair;
        in.exists = exists;
        in.tell = [this](const char* text) { told_.push_back(text); };
        auto dialog = std::make_unique<BipolarDialog>(in);
        dialog->resize(800, 400);
        dialog->show();
        // Lets the show and resize take effect before ClickSlot reads the grid's layout to place
        // its clicks.
        QApplication::processEvents();
        return dialog;
    }

    std::array<uint8_t, 640> states_{};
    std::vector<std::string> told_;
};

TEST_F(BipolarDialogFixture, NewPairNeedsBothSidesThenGivesTheSlotsAndName) {
    auto dialog = Open();
    EXPECT_FALSE(dialog->RemoveButton()->isVisible());
    // Clicking OK with neither side picked only reports kBothNeeded and leaves the dialog open.
    dialog->OkButton()->click();
    EXPECT_EQ(told_, std::vector<std::string>{BipolarDialog::kBothNeeded});
    EXPECT_TRUE(dialog->isVisible());

    // The subtrahend is named first, so slot 0 (A01) and slot 33 (B02) give the name "A01 - B02".
    ClickSlot(dialog->Subtrahend(), 0);  // A01
    ClickSlot(dialog->Minuend(), 33);    // B02
    EXPECT_EQ(dialog->NameEdit()->text(), "A01 - B02");
    EXPECT_EQ(dialog->TextLine()->text(), "A01 - B02");
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Pair().first, 0);
    EXPECT_EQ(dialog->Pair().second, 33);
    EXPECT_EQ(dialog->Pair().Name(), "A01 - B02");
}

TEST_F(BipolarDialogFixture, PickingAgainMovesTheSelectionAndRewritesTheName) {
    auto dialog = Open();
    ClickSlot(dialog->Subtrahend(), 0);
    ClickSlot(dialog->Minuend(), 1);
    dialog->NameEdit()->setText("typed");
    // Picking the subtrahend again discards the typed name and moves the selection off slot 0.
    ClickSlot(dialog->Subtrahend(), 2);
    EXPECT_EQ(dialog->NameEdit()->text(), "A03 - A02");
    EXPECT_EQ(dialog->Subtrahend()->Selection()[0], 0);
    EXPECT_NE(dialog->Subtrahend()->Selection()[2], 0);
}

// A typed name keeps nineteen whole characters and what of them fits the
// stored name's 39 bytes: never half a character, in the bytes or on screen.
TEST_F(BipolarDialogFixture, TypedNameIsCutOnWholeCharacters) {
    const std::string euro = "\u20AC";      // three bytes
    const std::string face = "\U0001F600";  // four bytes, two UTF-16 units
    const auto times = [](const std::string& text, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += text;
        return all;
    };
    struct Case {
        std::string typed;
        std::string stored;
    };
    // Worked bytes: 19 é are 38 bytes, 18 a plus one face are 22 bytes, "ab" plus 12 euros are 38
    // bytes (a 13th would make 41), and 9 faces are 36 bytes (a tenth would make 40).
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrs"},
        {times("\u00E9", 25), times("\u00E9", 19)},
        {times("a", 18) + face + "x", times("a", 18) + face},
        {"ab" + times(euro, 20), "ab" + times(euro, 12)},
        {times(face, 20), times(face, 9)},
    };
    for (const Case& c : cases) {
        auto dialog = Open();
        ClickSlot(dialog->Subtrahend(), 0);
        ClickSlot(dialog->Minuend(), 33);
        dialog->NameEdit()->setText(QString::fromStdString(c.typed));
        dialog->OkButton()->click();
        const std::string stored = dialog->Pair().Name();
        EXPECT_EQ(stored, c.stored) << c.typed;
        // If decoding and re-encoding gives back the same string, the stored bytes contain no
        // partial UTF-8 sequence.
        EXPECT_EQ(QString::fromUtf8(stored).toStdString(), stored) << "whole UTF-8: " << c.typed;
    }
}

TEST_F(BipolarDialogFixture, ExistingPairOpensSelectedAndCanBeRemoved) {
    BipolarPair pair;
    pair.first = 3;
    pair.second = 40;
    pair.SetName("mine");
    auto dialog = Open(pair, true);
    EXPECT_NE(dialog->Subtrahend()->Selection()[3], 0);
    EXPECT_NE(dialog->Minuend()->Selection()[40], 0);
    EXPECT_EQ(dialog->NameEdit()->text(), "mine");
    EXPECT_TRUE(dialog->TextLine()->text().isEmpty());
    ASSERT_TRUE(dialog->RemoveButton()->isVisible());
    dialog->RemoveButton()->click();
    EXPECT_EQ(dialog->result(), BipolarDialog::kRemove);
}

TEST_F(BipolarDialogFixture, SwitchedOffCellsCannotBePicked) {
    states_[1] = 0;
    auto dialog = Open();
    ClickSlot(dialog->Subtrahend(), 1);
    // Clicking a switched-off cell leaves the pair's first side at -1, so OK then reports exactly
    // one message.
    EXPECT_EQ(dialog->Pair().first, -1);
    EXPECT_EQ(dialog->Subtrahend()->Selection()[1], 0);
    ClickSlot(dialog->Minuend(), 33);
    dialog->OkButton()->click();
    EXPECT_EQ(told_.size(), 1u);
}

}  // namespace
}  // namespace ondrix
