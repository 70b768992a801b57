#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lsl/FeedConnection.h"
#include "platform/CriticalSection.h"
#include "platform/ThreadAnnotations.h"

namespace ondrix::lsl {

// The outlet's TCP listener and its list of subscribed connections.
// Threads: Deliver, Subscribers and Dropped from any thread (the list lock
// is held only to queue, never across network I/O); Start, Add and Remove on
// the io thread. Lock order: list lock -> a connection's queue lock.
class DataService {
  public:
    DataService(asio::io_context& io, asio::ip::tcp::acceptor acceptor,
                std::shared_ptr<const FeedContent> content);
    ~DataService();

    void Start();
    // The outlet is going: takes no more subscribers and finishes every
    // feed (FeedConnection::Finish); `done` runs once all are closed (io
    // thread).
    void Finish(std::function<void()> done) EXCLUDES(lock_);

    // Hands encoded samples to every subscriber's queue.
    void Deliver(const std::vector<std::string>& samples) EXCLUDES(lock_);
    int Subscribers() const EXCLUDES(lock_);
    // Samples lost by all subscribers, those gone included.
    uint64_t Dropped() const EXCLUDES(lock_);

    void Add(const std::shared_ptr<FeedConnection>& connection) EXCLUDES(lock_);
    void Remove(const std::shared_ptr<FeedConnection>& connection) EXCLUDES(lock_);

  private:
    void Accept();

    asio::io_context& io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    const std::shared_ptr<const FeedContent> content_;

    mutable CriticalSection lock_;
    std::vector<std::shared_ptr<FeedConnection>> subscribers_ GUARDED_BY(lock_);
    uint64_t retiredDropped_ GUARDED_BY(lock_) = 0;
};

}  // namespace ondrix::lsl
