#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "views/OrphanedViewThreads.h"
#include "views/ViewTestSupport.h"
#include "views/ViewThread.h"

namespace ondrix {
namespace {

// A view's handler whose next event keeps its loop busy until released.
class BusyHandler : public QObject {
  public:
    BusyHandler(std::shared_future<void> release, std::atomic<bool>& busy,
                std::atomic<bool>& destroyed)
        : release_(std::move(release)), busy_(busy), destroyed_(destroyed) {}
    ~BusyHandler() override { destroyed_ = true; }

  protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        busy_ = true;
        release_.wait();
        return true;
    }

  private:
    std::shared_future<void> release_;
    std::atomic<bool>& busy_;
    std::atomic<bool>& destroyed_;
};

class ViewThreadEnd : public testing::Test {
  protected:
    void SetUp() override {
        test::App();
        thread_ = std::make_unique<ViewThread>(
            [this] { return std::make_unique<BusyHandler>(release_, busy_, destroyed_); });
        handler_ = thread_->Begin();
        ASSERT_NE(handler_, nullptr);
        EXPECT_EQ(handler_->thread(), thread_.get());
    }

    // Lets the busy loop go a little later, from another thread.
    std::thread ReleaseLater() {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            releaser_.set_value();
        });
    }

    void KeepBusy() {
        QCoreApplication::postEvent(handler_, new QEvent(QEvent::User));
        while (!busy_) std::this_thread::yield();
    }

    std::promise<void> releaser_;
    std::shared_future<void> release_ = releaser_.get_future().share();
    std::atomic<bool> busy_{false};
    std::atomic<bool> destroyed_{false};
    std::unique_ptr<ViewThread> thread_;
    QObject* handler_ = nullptr;
};

TEST_F(ViewThreadEnd, AnIdleLoopEndsAndItsHandlerIsDestroyedInTheThread) {
    EXPECT_TRUE(ViewThread::End(thread_));
    EXPECT_EQ(thread_, nullptr);
    EXPECT_TRUE(destroyed_);
    releaser_.set_value();
}

TEST_F(ViewThreadEnd, ALoopBusyPastTheFirstWaitIsStillWaitedFor) {
    KeepBusy();
    std::thread late = ReleaseLater();
    EXPECT_TRUE(ViewThread::End(thread_));
    EXPECT_TRUE(destroyed_);
    late.join();
}

TEST_F(ViewThreadEnd, ALoopThatNeverEndsInTimeIsLeftToEndOnItsOwnAndCleansUp) {
    KeepBusy();
    const QPointer<ViewThread> orphan(thread_.get());
    EXPECT_FALSE(ViewThread::End(thread_));
    EXPECT_EQ(thread_, nullptr);  // the caller no longer owns it
    EXPECT_FALSE(destroyed_);
    releaser_.set_value();
    // The loop ends on its own; the handler goes with it and the thread
    // object deletes itself on this thread's loop.
    while (orphan) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(destroyed_);
}

// The frame's registry: a thread let go while busy still uses the frame's data
// lock, so tearing the registry down waits for its handler to be gone.
TEST_F(ViewThreadEnd, AnOrphanIsWaitedForAtTearDown) {
    KeepBusy();
    std::thread late;
    {
        OrphanedViewThreads orphans;
        EXPECT_FALSE(ViewThread::End(thread_, &orphans));
        EXPECT_EQ(thread_, nullptr);
        EXPECT_EQ(orphans.Count(), 1);
        late = ReleaseLater();
    }
    EXPECT_TRUE(destroyed_);
    late.join();
}

TEST_F(ViewThreadEnd, OrphansThatEndedAreFreedWhenAnotherIsKept) {
    KeepBusy();
    OrphanedViewThreads orphans;
    ViewThread* first = thread_.get();
    EXPECT_FALSE(ViewThread::End(thread_, &orphans));
    releaser_.set_value();
    while (!first->isFinished()) std::this_thread::yield();
    EXPECT_TRUE(destroyed_);

    auto second = std::make_unique<ViewThread>([] { return std::make_unique<QObject>(); });
    second->Begin();
    second->quit();
    orphans.Adopt(std::move(second));
    EXPECT_EQ(orphans.Count(), 1);
    orphans.JoinAll();
    EXPECT_EQ(orphans.Count(), 0);
}

}  // namespace
}  // namespace ondrix
