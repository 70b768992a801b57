/*
 * Passes tasks from server threads to the owning thread and waits for their replies. Call queues a
 * shared slot and wakes the owner, and Drain runs every queued slot there. Refuse and Close settle
 * the queue without running its tasks. Each slot moves from queued to taken to done under one
 * mutex and condition variable. A caller waits up to `bound` for taken and then again for done.
 */
#include "control/ControlMailbox.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "control/ControlTexts.h"

namespace ondrix {

void ControlMailbox::SetWake(std::function<void()> wake) {
    wake_ = std::move(wake);
}

ControlReply ControlMailbox::Call(Task task, std::chrono::milliseconds bound) {
    // The caller and the drainer both hold the slot, so it outlives a caller that gave up waiting.
    auto slot = std::make_shared<Slot>();
    slot->task = std::move(task);
    {
        std::lock_guard lock(mutex_);
        if (closed_) return ControlReply::Error(503, ControlTexts::kClosing);
        queue_.push_back(slot);
    }
    // Wakes the owning thread outside the lock.
    if (wake_) wake_();
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, bound, [&] { return slot->taken || closed_; })) {
        // Never taken: withdrawn, so it cannot run after its caller was told it did not.
        queue_.erase(std::remove(queue_.begin(), queue_.end(), slot), queue_.end());
        return ControlReply::Error(503, ControlTexts::kBusy);
    }
    // Closed before the slot was taken: Close cleared the queue, so the task never runs.
    if (!slot->taken) return ControlReply::Error(503, ControlTexts::kClosing);
    // After this timeout the task still runs; its reply goes into a slot no caller reads.
    if (!changed_.wait_for(lock, bound, [&] { return slot->done; })) {
        return ControlReply::Error(504, ControlTexts::kStillRunning);
    }
    return std::move(slot->reply);
}

int ControlMailbox::Drain() {
    std::vector<std::shared_ptr<Slot>> taken;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return 0;
        // Marking slots taken under the same lock as the copy keeps a timed-out caller from
        // withdrawing a task that will run.
        taken.assign(queue_.begin(), queue_.end());
        queue_.clear();
        for (const auto& slot : taken) slot->taken = true;
    }
    changed_.notify_all();
    for (const auto& slot : taken) {
        ControlReply reply;
        try {
            // A std::exception becomes a 500 reply carrying its text.
            reply = slot->task();
        } catch (const std::exception& error) {
            reply = ControlReply::Error(500, std::string(ControlTexts::kInternal) + error.what());
        }
        {
            std::lock_guard lock(mutex_);
            slot->reply = std::move(reply);
            slot->done = true;
        }
        changed_.notify_all();
    }
    return static_cast<int>(taken.size());
}

int ControlMailbox::Refuse(const ControlReply& reply) {
    std::vector<std::shared_ptr<Slot>> refused;
    {
        std::lock_guard lock(mutex_);
        refused.assign(queue_.begin(), queue_.end());
        queue_.clear();
        for (const auto& slot : refused) {
            slot->taken = true;
            // Every refused caller gets a copy of the same reply, as if its task had run.
            slot->reply = reply;
            slot->done = true;
        }
    }
    changed_.notify_all();
    return static_cast<int>(refused.size());
}

void ControlMailbox::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Dropped slots are never taken; their callers wake on closed_ and answer 503.
        queue_.clear();
    }
    changed_.notify_all();
}

void ControlMailbox::Open() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

}  // namespace ondrix
