/*
 * Bounds the control server's connections: enqueue() counts each task as active from the moment it
 * is queued until a worker has run it, and holds the accepting thread while most_ of them are
 * active. Workers take tasks in arrival order and give a slot back when one ends, waking the
 * waiting accept through ended_.
 */
#include "control/ControlTaskQueue.h"

namespace ondrix {

namespace {

// How often a waiting accept looks whether the server stops.
constexpr auto kLookPeriod = std::chrono::milliseconds(100);

}  // namespace

ControlTaskQueue::ControlTaskQueue(int threads, std::size_t most,
                                   std::function<void(std::size_t)> full,
                                   std::shared_ptr<const std::atomic<bool>> released)
    : most_(most < 1 ? 1 : most), full_(std::move(full)), released_(std::move(released)) {
    // Zero or negative counts become one worker, and a `most` below one becomes one slot.
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i) workers_.emplace_back([this] { Work(); });
}

ControlTaskQueue::~ControlTaskQueue() {
    shutdown();
}

void ControlTaskQueue::enqueue(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    const auto free = [this] { return active_ < most_ || stopping_ || released_->load(); };
    if (!free()) {
        if (full_) {
            lock.unlock();
            full_(most_);
            lock.lock();
        }
        // The wait also wakes every period, since whoever sets released_ cannot notify ended_,
        // which is private here.
        while (!ended_.wait_for(lock, kLookPeriod, free)) {
        }
    }
    ++active_;
    tasks_.push_back(std::move(task));
    lock.unlock();
    queued_.notify_one();
}

void ControlTaskQueue::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && workers_.empty()) return;
        stopping_ = true;
    }
    queued_.notify_all();
    ended_.notify_all();
    // What was accepted is still served: each connection closes its socket.
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    std::lock_guard lock(mutex_);
    workers_.clear();
}

void ControlTaskQueue::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // A worker woken by stopping_ while tasks remain still runs them; it leaves only once the
        // queue is empty.
        if (tasks_.empty()) return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        --active_;
        ended_.notify_one();
    }
}

}  // namespace ondrix
