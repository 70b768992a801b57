#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ondrix {

// The control server's workers and the connections waiting for one. At most
// `most` connections are served or wait here; while that many are, the
// accepting thread waits too, so further ones stay in the system's listen
// queue (bounded by its backlog) instead of piling up in memory. `full` is
// told each time the accepting thread begins to wait.
//
// Threads: enqueue() from the server's accepting thread; the workers run
// the connections; `released`, set from any thread (the one that stops the
// server), ends the waiting for good; shutdown() from the accepting thread
// once it stopped listening.
class ControlTaskQueue : public httplib::TaskQueue {
  public:
    ControlTaskQueue(int threads, std::size_t most, std::function<void(std::size_t)> full,
                     std::shared_ptr<const std::atomic<bool>> released);
    ~ControlTaskQueue() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

  private:
    void Work();

    const std::size_t most_;
    const std::function<void(std::size_t)> full_;
    const std::shared_ptr<const std::atomic<bool>> released_;
    std::mutex mutex_;
    std::condition_variable queued_;  // a task for the workers, or the end
    std::condition_variable ended_;   // a connection ended, or released
    // Under mutex_.
    std::deque<std::function<void()>> tasks_;
    std::size_t active_ = 0;  // waiting or being served
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace ondrix
