#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "control/ControlReply.h"

namespace ondrix {

// Hands commands from the control server's threads to the thread that owns
// the acquisition session, and their replies back. The owner drains it from
// its own loop (ondrix-rec's main loop, a test's step loop, the window's
// user-interface thread through a queued call); nothing here runs a command
// on any other thread.
//
// Threads: Call() from any thread but the owner's (it waits for it);
// Drain() and Refuse() from the owner only; Close() from any thread; SetWake() before the
// first Call.
class ControlMailbox {
  public:
    using Task = std::function<ControlReply()>;

    // Called (from Call's thread) after a task is queued: the owner may be
    // woken by it. Never called under the mailbox's lock.
    void SetWake(std::function<void()> wake);

    // Queues `task` for the owner and waits for its reply. Not taken within
    // `bound`: withdrawn, never run, 503. Taken but not done within another
    // `bound`: 504 (it still completes; its reply is dropped). Closed: 503.
    ControlReply Call(Task task, std::chrono::milliseconds bound);

    // Runs every task queued so far, in order; the count run. The owner,
    // holding none of the session's locks.
    int Drain();
    // Answers every task queued so far with `reply` instead of running it:
    // the owner cannot take commands now (it waits for its operator). The
    // count refused. The owner only.
    int Refuse(const ControlReply& reply);

    // Tasks queued and those still to come are refused with 503.
    void Close();
    // Takes tasks again after Close (a server started anew). The owner.
    void Open();

  private:
    struct Slot {
        Task task;
        bool taken = false;
        bool done = false;
        ControlReply reply;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_.
    std::deque<std::shared_ptr<Slot>> queue_;
    bool closed_ = false;
    std::function<void()> wake_;
};

}  // namespace ondrix
