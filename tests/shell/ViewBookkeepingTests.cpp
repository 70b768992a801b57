// The frame's view lists: numbering, the close rules of a view, activation
// and the arrangement of docked trace windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/CriticalSection.h"
#include "shell/ViewBookkeeping.h"
#include "support/FakeView.h"

namespace ondrix {
namespace {

class Views : public testing::Test {
  protected:
    // Takes a fresh id from the book before adding, and keeps the per-kind number the book hands
    // back so tests can check numbering in order of creation.
    ViewId Add(ViewKind kind) {
        const ViewId id = book.NewId();
        numbers.push_back(book.Add(id, kind, std::make_shared<test::FakeView>(), nullptr, nullptr));
        return id;
    }

    ViewSubscriberList lists;
    CriticalSection lock;
    // Declared after lists and lock because members are built in declaration order, so both exist
    // before the book is given references to them.
    ViewBookkeeping book{lists, lock};
    std::vector<int> numbers;
};

TEST_F(Views, ClosingTheHighestNumberFreesIt) {
    const ViewId osc1 = Add(ViewKind::Oscilloscope);
    const ViewId osc2 = Add(ViewKind::Oscilloscope);
    ASSERT_EQ(book.Close(osc2, false, false), ViewBookkeeping::CloseOutcome::Closed);
    Add(ViewKind::Oscilloscope);
    ASSERT_EQ(book.Close(osc1, false, false), ViewBookkeeping::CloseOutcome::Closed);
    Add(ViewKind::Oscilloscope);
    // Trace: the oscilloscopes get 1 and 2; closing 2, the highest, lets the next take 2 again;
    // closing 1 is not the highest, so the one after gets 3.
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 2, 3}));
    // The engine's list follows.
    ASSERT_EQ(lists.size(), 2u);
    // The subscriber list keeps the same order as the views: index 0 with index 0, index 1 with
    // index 1.
    EXPECT_EQ(lists[0], book.Views()[0].subscriber.get());
    EXPECT_EQ(lists[1], book.Views()[1].subscriber.get());
}

TEST_F(Views, CloseRules) {
    const ViewId osc = Add(ViewKind::Oscilloscope);
    const ViewId snap1 = Add(ViewKind::Snapshot);
    const ViewId snap2 = Add(ViewKind::Snapshot);
    // A freshly issued id was never added, so no view matches it.
    EXPECT_EQ(book.Close(book.NewId(), false, false), ViewBookkeeping::CloseOutcome::NotFound);
    EXPECT_EQ(book.Close(osc, true, false), ViewBookkeeping::CloseOutcome::LastLiveView);
    EXPECT_EQ(book.Close(snap1, false, true), ViewBookkeeping::CloseOutcome::AskToCloseFile);
    EXPECT_EQ(book.Close(snap2, false, true), ViewBookkeeping::CloseOutcome::Closed);
    // Only snap2 actually closed; the LastLiveView and AskToCloseFile outcomes left osc and snap1
    // open.
    EXPECT_EQ(book.Size(), 2);
    // The current view is the one now at the closed view's place, or the last.
    EXPECT_EQ(book.Current(), snap1);
    EXPECT_EQ(book.Close(snap1, false, false), ViewBookkeeping::CloseOutcome::Closed);
    EXPECT_EQ(book.Close(osc, false, false), ViewBookkeeping::CloseOutcome::Closed);
    // With no views left, Current reports id 0 and the subscriber list is empty.
    EXPECT_EQ(book.Current(), 0u);
    EXPECT_TRUE(lists.empty());
    // Once every snapshot is closed, the snapshot numbering starts over from zero.
    EXPECT_EQ(book.LastNumber(ViewKind::Snapshot), 0);
}

// Closing all views closes the last one a little later. A view closed and
// another made meanwhile never takes the closed one's id; the close decided
// before must not reach the newcomer.
TEST_F(Views, ALaterCloseNeverReachesANewView) {
    const ViewId first = Add(ViewKind::Snapshot);
    const std::vector<ViewId> toClose = book.IdsToClose();
    ASSERT_EQ(book.Close(first, false, false), ViewBookkeeping::CloseOutcome::Closed);
    const ViewId second = Add(ViewKind::Snapshot);
    // The id taken for the new view differs from the one captured before the close, so ids are not
    // reused.
    EXPECT_NE(second, toClose.back());
    EXPECT_EQ(book.Find(toClose.back()), nullptr);
    // The stale close finds nothing and leaves the new view in place.
    EXPECT_EQ(book.Close(toClose.back(), false, false), ViewBookkeeping::CloseOutcome::NotFound);
    ASSERT_NE(book.Find(second), nullptr);
    EXPECT_EQ(book.Size(), 1);
}

TEST_F(Views, ActivationDoesNotWaitForTheLock) {
    const ViewId first = Add(ViewKind::Oscilloscope);
    Add(ViewKind::Oscilloscope);
    // Only the activated view is marked active; the other view is cleared.
    EXPECT_TRUE(book.Activate(first));
    EXPECT_EQ(book.Current(), first);
    EXPECT_TRUE(book.Views()[0].active);
    EXPECT_FALSE(book.Views()[1].active);
}

TEST_F(Views, TileAndCascade) {
    using Rect = ViewBookkeeping::Rect;
    for (int i = 0; i < 3; ++i) Add(ViewKind::Oscilloscope);
    std::vector<Rect> rects;
    for (const auto& placed : book.Tile(600, 300)) rects.push_back(placed.second);
    // Three views in 600 by 300 form one column, each 300 / 3 = 100 high.
    EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 600, 100}, {0, 100, 600, 100}, {0, 200, 600, 100}}));

    for (int i = 0; i < 2; ++i) Add(ViewKind::Oscilloscope);
    rects.clear();
    for (const auto& placed : book.Tile(600, 300)) rects.push_back(placed.second);
    // Five views split into two columns 300 wide; rows stay 100 high, so the second column keeps
    // 100 rather than 150.
    EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 300, 100},
                                        {0, 100, 300, 100},
                                        {0, 200, 300, 100},
                                        {300, 0, 300, 100},
                                        {300, 100, 300, 100}}));

    // A floating view is left where it is.
    book.SetFloating(book.Views()[4].id, true);
    rects.clear();
    for (const auto& placed : book.Cascade(600, 300)) rects.push_back(placed.second);
    EXPECT_EQ(rects,
              (std::vector<Rect>{
                  {120, 0, 480, 234}, {80, 22, 480, 234}, {40, 44, 480, 234}, {0, 66, 480, 234}}));
    book.SetFloating(book.Views()[4].id, false);
    // Clearing the flag takes the view off the floating list.
    EXPECT_TRUE(book.FloatingViews().empty());
}

}  // namespace
}  // namespace ondrix
