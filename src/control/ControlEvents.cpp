/*
 * Sends control events to a few listeners as Server-Sent Events. Publish formats the event once
 * and appends the same text to each listener's queue under one mutex. Next waits on a condition
 * variable and gives a listener everything queued at once. Close wakes all waiters so their
 * streams end.
 */
#include "control/ControlEvents.h"

#include <algorithm>

#include "control/ControlReply.h"

namespace ondrix {

std::string ControlEvents::Format(const std::string& type, const nlohmann::json& data) {
    // Non-ASCII escaped: one line of data whatever a message holds.
    return "event: " + type + "\ndata: " + JsonText(data) + "\n\n";
}

void ControlEvents::Publish(const std::string& type, const nlohmann::json& data) {
    // Formatted before taking the lock, so the lock is held only while queuing.
    const std::string text = Format(type, data);
    {
        std::lock_guard lock(mutex_);
        for (const auto& listener : listeners_) {
            // A full queue drops its oldest event and counts it, so the publisher never waits on a
            // slow reader.
            if (listener->queued.size() >= kMaxQueued) {
                listener->queued.pop_front();
                ++listener->lost;
            }
            listener->queued.push_back(text);
        }
    }
    // The notify comes after the lock is released, so woken readers do not block on it at once.
    published_.notify_all();
}

std::shared_ptr<ControlEvents::Listener> ControlEvents::Subscribe() {
    std::lock_guard lock(mutex_);
    // Refused with null while closed or at the listener limit.
    if (closed_ || static_cast<int>(listeners_.size()) >= kMaxListeners) return nullptr;
    listeners_.push_back(std::make_shared<Listener>());
    return listeners_.back();
}

void ControlEvents::Unsubscribe(const std::shared_ptr<Listener>& listener) {
    std::lock_guard lock(mutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::optional<std::string> ControlEvents::Next(Listener& listener, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // A timeout with nothing queued returns an empty string, not nullopt.
    published_.wait_for(lock, wait, [&] { return closed_ || !listener.queued.empty(); });
    if (closed_) return std::nullopt;
    std::string text;
    // The "lost" notice goes ahead of the remaining events, so the reader sees the gap first; the
    // count then resets.
    if (listener.lost > 0) {
        text = Format("lost", nlohmann::json{{"events", listener.lost}});
        listener.lost = 0;
    }
    while (!listener.queued.empty()) {
        text += listener.queued.front();
        listener.queued.pop_front();
    }
    return text;
}

void ControlEvents::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    published_.notify_all();
}

void ControlEvents::Open() {
    std::lock_guard lock(mutex_);
    // Listeners removed before Close are not brought back; new ones must subscribe.
    closed_ = false;
}

}  // namespace ondrix
