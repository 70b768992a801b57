#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/MessageThread.h"

namespace ondrix {
namespace {

TEST(MessageThreadTest, HandlesMessagesInOrderOnItsOwnThread) {
    MessageThread<int> loop;
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    loop.Start([&](int& m) {
        seen.push_back(m);
        threads.push_back(std::this_thread::get_id());
    });
    EXPECT_TRUE(loop.Running());
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(loop.Post(i));
    const std::thread::id loopThread = loop.ThreadId();
    loop.Quit();  // handles everything posted before the quit, then ends

    ASSERT_EQ(seen.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(seen[i], i);
    for (const auto& id : threads) EXPECT_EQ(id, loopThread);
    EXPECT_NE(loopThread, std::this_thread::get_id());
    EXPECT_FALSE(loop.Running());
}

// A caller that must see every posted message handled (the frame after Stop
// reads what the recording thread made of the last batches) waits for it
// while the loop goes on.
TEST(MessageThreadTest, WaitUntilIdleReturnsOnceEveryPostedMessageIsHandled) {
    MessageThread<int> loop;
    std::atomic<int> handled{0};
    loop.Start([&](int&) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        handled.fetch_add(1);
    });
    for (int round = 1; round <= 3; ++round) {
        for (int i = 0; i < 50; ++i) loop.Post(i);
        loop.WaitUntilIdle();
        EXPECT_EQ(handled.load(), 50 * round);
        EXPECT_TRUE(loop.Running());
    }
    loop.Quit();
    loop.WaitUntilIdle();  // an ended loop is idle
}

TEST(MessageThreadTest, NothingPostedAfterAQuitIsHandled) {
    MessageThread<int> loop;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::promise<void> started;
    std::vector<int> seen;
    loop.Start([&](int& m) {
        if (m == 1) started.set_value();
        open.wait();
        seen.push_back(m);
    });
    EXPECT_TRUE(loop.Post(1));
    started.get_future().wait();  // the loop is busy with the first message
    EXPECT_TRUE(loop.Post(2));
    // A quit from another thread, as the window's exit does, while the loop
    // still works: what follows it is refused.
    std::thread quitter([&] { loop.Quit(); });
    while (loop.Running()) std::this_thread::yield();
    EXPECT_FALSE(loop.Post(3));
    gate.set_value();
    quitter.join();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(loop.Post(4));
}

TEST(MessageThreadTest, HandlerMayPostToItsOwnLoopAndLoopCanRestart) {
    MessageThread<int> loop;
    std::promise<int> done;
    loop.Start([&](int& m) {
        if (m < 3) {
            loop.Post(m + 1);
        } else {
            done.set_value(m);
        }
    });
    loop.Post(0);
    EXPECT_EQ(done.get_future().get(), 3);
    loop.Quit();

    std::promise<void> again;
    loop.Start([&](int&) { again.set_value(); });
    loop.Post(0);
    again.get_future().wait();
    // The destructor ends the running loop.
}

}  // namespace
}  // namespace ondrix
