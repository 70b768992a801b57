#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ondrix {

// The changes the control server tells its event listeners, as
// Server-Sent Events ("event: go\ndata: {...}\n\n"). Each listener has a
// bounded queue of its own: one that does not read loses its oldest events
// (and is told how many), never holding up the program.
//
// Threads: Publish() from any thread, holding no lock of the session;
// Subscribe(), Next() and Unsubscribe() from the server's threads; Close()
// and Open() from the thread that stops and starts the server.
class ControlEvents {
  public:
    static constexpr std::size_t kMaxQueued = 1000;
    static constexpr int kMaxListeners = 4;

    struct Listener;

    // Queues an event of `type` for every listener.
    void Publish(const std::string& type, const nlohmann::json& data);

    // A new listener; null when kMaxListeners listen already or it is closed.
    std::shared_ptr<Listener> Subscribe();
    void Unsubscribe(const std::shared_ptr<Listener>& listener);
    // The events queued for `listener` as one text ready to send; waits up to
    // `wait` for one. Empty after the wait; nothing when closed.
    std::optional<std::string> Next(Listener& listener, std::chrono::milliseconds wait);

    // Wakes every listener with nothing; listeners end.
    void Close();
    // Takes listeners again after Close (a server started anew).
    void Open();

    // One event as sent.
    static std::string Format(const std::string& type, const nlohmann::json& data);

  private:
    std::mutex mutex_;
    std::condition_variable published_;
    // Under mutex_.
    std::vector<std::shared_ptr<Listener>> listeners_;
    bool closed_ = false;
};

struct ControlEvents::Listener {
    // Under the events' mutex.
    std::deque<std::string> queued;
    uint64_t lost = 0;
};

}  // namespace ondrix
