/*
 * Runs a handler for posted messages on a thread of its own, one at a time and in the order
 * posted. Post appends to a queue under the mutex and wakes the loop; Loop pops one entry at a
 * time and calls the handler outside the lock, so the handler may post again without deadlock. A
 * kMsgQuit entry ends the loop and stops further posts. Start ends any earlier loop with Quit
 * before it starts a new one.
 */
#include "platform/MessageThread.h"

namespace ondrix {

MessageThread::~MessageThread() {
    // A thread cannot join itself, so here the thread is detached and left to end on its own.
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) {
        // Destroyed by its own handler: the loop cannot be joined from here.
        thread_.detach();
        return;
    }
    Quit();
}

void MessageThread::Start(Handler handler) {
    // The earlier loop must end first: assigning to a std::thread that is still joinable calls
    // std::terminate.
    Quit();
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
    queue_.clear();
    running_ = true;
    thread_ = std::thread(&MessageThread::Loop, this);
}

bool MessageThread::Post(const Message& message) {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return false;
        queue_.push_back(message);
        // Nothing posted after a quit is handled.
        if (message.id == kMsgQuit) running_ = false;
    }
    wake_.notify_one();
    return true;
}

void MessageThread::Quit(intptr_t exitCode) {
    Post(Message{kMsgQuit, exitCode, 0});
    // A quit from inside the handler only queues the entry, because joining there would deadlock.
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

bool MessageThread::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::thread::id MessageThread::ThreadId() const {
    return thread_.get_id();
}

void MessageThread::Loop() {
    for (;;) {
        Message message;
        {
            std::unique_lock lock(mutex_);
            // The predicate guards against spurious wake-ups, and no notify is lost because Post
            // pushes under the same mutex.
            wake_.wait(lock, [this] { return !queue_.empty(); });
            message = queue_.front();
            queue_.pop_front();
        }
        if (message.id == kMsgQuit) return;
        handler_(message);
    }
}

}  // namespace ondrix
