#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/Mailbox.h"

namespace ondrix {

// A thread with a message loop: posted messages are handled one at a time,
// in order, on the thread. Quit() ends the loop after the messages posted
// before it; nothing posted after it is handled.
template <class M>
class MessageThread : public Mailbox<M> {
  public:
    using Handler = std::function<void(M&)>;

    MessageThread() = default;
    ~MessageThread() override {
        if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) {
            // Destroyed by its own handler: the loop cannot be joined from here.
            thread_.detach();
            return;
        }
        Quit();
    }
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    void Start(Handler handler) {
        Quit();
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
        queue_.clear();
        running_ = true;
        thread_ = std::thread(&MessageThread::Loop, this);
    }

    bool Post(M message) override { return Enqueue(std::move(message)); }

    // Asks the loop to end after what was posted before and waits for it,
    // unless called from the loop itself.
    void Quit() {
        Enqueue(std::nullopt);
        if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
    }

    // Waits until every message posted before has been handled (the quit
    // request is the last one taken). Any thread but the loop's own.
    void WaitUntilIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !handling_ && queue_.empty(); });
    }

    bool Running() const {
        std::lock_guard lock(mutex_);
        return running_;
    }
    std::thread::id ThreadId() const { return thread_.get_id(); }

  private:
    // An empty entry is the quit request.
    bool Enqueue(std::optional<M> entry) {
        {
            std::lock_guard lock(mutex_);
            if (!running_) return false;
            if (!entry) running_ = false;
            queue_.push_back(std::move(entry));
        }
        wake_.notify_one();
        return true;
    }

    void Loop() {
        for (;;) {
            std::optional<M> entry;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                entry = std::move(queue_.front());
                queue_.pop_front();
                handling_ = entry.has_value();
            }
            if (!entry) {
                idle_.notify_all();
                return;
            }
            handler_(*entry);
            {
                std::lock_guard lock(mutex_);
                handling_ = false;
            }
            idle_.notify_all();
        }
    }

    Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    // The loop is in the handler.
    bool handling_ = false;
    std::deque<std::optional<M>> queue_;
    std::thread thread_;
    bool running_ = false;
};

}  // namespace ondrix
