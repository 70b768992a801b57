// The frame's view lists: numbering, the close rules of a view, activation
// and the arrangement of docked trace windows.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/CriticalSection.h"
#include "shell/ViewBookkeeping.h"
#include "support/TestDoubles.h"

namespace ondrix {
namespace {

class Views : public testing::Test {
  protected:
    TraceMailbox* Add(PanelKind kind) {
        TraceMailbox* trace = &traces[used++];
        PanelEntry panel;
        panel.kind = kind;
        numbers.push_back(
            book.Add(TraceEntry{trace, TraceKind::Live, true}, panel, nullptr, nullptr));
        return trace;
    }

    ViewLists lists;
    CriticalSection lock;
    ViewBookkeeping book{lists, lock};
    std::array<test::CollectingMailbox<TraceMessage>, 8> traces;
    size_t used = 0;
    std::vector<int> numbers;
};

TEST_F(Views, ClosingTheHighestNumberFreesIt) {
    TraceMailbox* osc1 = Add(PanelKind::Oscilloscope);
    TraceMailbox* osc2 = Add(PanelKind::Oscilloscope);
    ASSERT_EQ(book.Close(osc2, false, false), ViewBookkeeping::CloseOutcome::Closed);
    Add(PanelKind::Oscilloscope);
    ASSERT_EQ(book.Close(osc1, false, false), ViewBookkeeping::CloseOutcome::Closed);
    Add(PanelKind::Oscilloscope);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 3}));
    // Lists A and B stay in step.
    EXPECT_EQ(lists.traces.size(), 2u);
    EXPECT_EQ(lists.panels.size(), 2u);
    EXPECT_EQ(lists.traces[0].mailbox, book.Views()[0].trace);
}

TEST_F(Views, CloseRules) {
    TraceMailbox* osc = Add(PanelKind::Oscilloscope);
    TraceMailbox* snap1 = Add(PanelKind::Snapshot);
    TraceMailbox* snap2 = Add(PanelKind::Snapshot);
    test::CollectingMailbox<TraceMessage> stranger;
    EXPECT_EQ(book.Close(&stranger, false, false), ViewBookkeeping::CloseOutcome::NotFound);
    EXPECT_EQ(book.Close(osc, true, false), ViewBookkeeping::CloseOutcome::LastLiveView);
    EXPECT_EQ(book.Close(snap1, false, true), ViewBookkeeping::CloseOutcome::AskToCloseFile);
    EXPECT_EQ(book.Close(snap2, false, true), ViewBookkeeping::CloseOutcome::Closed);
    EXPECT_EQ(book.Size(), 2);
    // The current view is the one now at the closed view's place, or the last.
    EXPECT_EQ(book.Current(), snap1);
    EXPECT_EQ(book.Close(snap1, false, false), ViewBookkeeping::CloseOutcome::Closed);
    EXPECT_EQ(book.Close(osc, false, false), ViewBookkeeping::CloseOutcome::Closed);
    EXPECT_EQ(book.Current(), nullptr);
    EXPECT_EQ(book.LastNumber(PanelKind::Snapshot), 0);
}

// Closing all views closes the last one a little later. A view closed and
// another made meanwhile may take the closed one's mailbox address; the
// close decided before must not reach the newcomer.
TEST_F(Views, ALaterCloseNeverReachesANewViewAtAClosedOnesAddress) {
    TraceMailbox* first = Add(PanelKind::Snapshot);
    const std::vector<uint64_t> toClose = book.IdsToClose();
    ASSERT_EQ(book.Close(first, false, false), ViewBookkeeping::CloseOutcome::Closed);
    --used;
    ASSERT_EQ(Add(PanelKind::Snapshot), first);
    EXPECT_EQ(book.TraceOf(toClose.back()), nullptr);
    EXPECT_NE(book.Views()[0].id, toClose.back());
    EXPECT_EQ(book.TraceOf(book.Views()[0].id), first);
}

TEST_F(Views, ActivationDoesNotWaitForTheLock) {
    TraceMailbox* first = Add(PanelKind::Oscilloscope);
    Add(PanelKind::Oscilloscope);
    EXPECT_TRUE(book.Activate(first));
    EXPECT_EQ(book.Current(), first);
    EXPECT_TRUE(book.Views()[0].active);
    EXPECT_FALSE(book.Views()[1].active);
}

TEST_F(Views, TileAndCascade) {
    using Rect = ViewBookkeeping::Rect;
    for (int i = 0; i < 3; ++i) Add(PanelKind::Oscilloscope);
    std::vector<Rect> rects;
    for (const auto& placed : book.Tile(600, 300)) rects.push_back(placed.second);
    EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 600, 100}, {0, 100, 600, 100}, {0, 200, 600, 100}}));

    for (int i = 0; i < 2; ++i) Add(PanelKind::Oscilloscope);
    rects.clear();
    for (const auto& placed : book.Tile(600, 300)) rects.push_back(placed.second);
    EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 300, 100},
                                        {0, 100, 300, 100},
                                        {0, 200, 300, 100},
                                        {300, 0, 300, 100},
                                        {300, 100, 300, 100}}));

    // A floating view is left where it is.
    book.SetFloating(book.Views()[4].trace, true);
    rects.clear();
    for (const auto& placed : book.Cascade(600, 300)) rects.push_back(placed.second);
    EXPECT_EQ(rects,
              (std::vector<Rect>{
                  {120, 0, 480, 234}, {80, 22, 480, 234}, {40, 44, 480, 234}, {0, 66, 480, 234}}));
    book.SetFloating(book.Views()[4].trace, false);
    EXPECT_TRUE(book.FloatingViews().empty());
}

}  // namespace
}  // namespace ondrix
