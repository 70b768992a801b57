#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "platform/MessageThread.h"

namespace ondrix {
namespace {

TEST(MessageThreadTest, HandlesMessagesInOrderOnItsOwnThread) {
    MessageThread loop;
    std::vector<intptr_t> seen;
    std::vector<std::thread::id> threads;
    loop.Start([&](const Message& m) {
        seen.push_back(m.wParam);
        threads.push_back(std::this_thread::get_id());
    });
    EXPECT_TRUE(loop.Running());
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(loop.Post({kMsgNewBatch, i, 0}));
    const std::thread::id loopThread = loop.ThreadId();
    loop.Quit(15);  // handles everything posted before the quit, then ends

    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
    for (const auto& id : threads) EXPECT_EQ(id, loopThread);
    EXPECT_NE(loopThread, std::this_thread::get_id());
    EXPECT_FALSE(loop.Running());
}

TEST(MessageThreadTest, NothingPostedAfterAQuitIsHandled) {
    MessageThread loop;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::vector<int> seen;
    loop.Start([&](const Message& m) {
        open.wait();
        seen.push_back(m.id);
    });
    EXPECT_TRUE(loop.Post({kMsgRefresh, 0, 0}));
    EXPECT_TRUE(loop.Post({kMsgQuit, 15, 0}));
    EXPECT_FALSE(loop.Post({kMsgZero, 0, 0}));
    gate.set_value();
    loop.Quit();
    EXPECT_EQ(seen, std::vector<int>{kMsgRefresh});
    EXPECT_FALSE(loop.Post({kMsgZero, 0, 0}));
}

TEST(MessageThreadTest, HandlerMayPostToItsOwnLoopAndLoopCanRestart) {
    MessageThread loop;
    std::promise<int> done;
    loop.Start([&](const Message& m) {
        if (m.wParam < 3) {
            loop.Post({m.id, m.wParam + 1, 0});
        } else {
            done.set_value(static_cast<int>(m.wParam));
        }
    });
    loop.Post({kMsgTest, 0, 0});
    EXPECT_EQ(done.get_future().get(), 3);
    loop.Quit();

    std::promise<void> again;
    loop.Start([&](const Message&) { again.set_value(); });
    loop.Post({kMsgTest, 0, 0});
    again.get_future().wait();
    // The destructor ends the running loop.
}

}  // namespace
}  // namespace ondrix
