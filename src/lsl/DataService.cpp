/*
 * Accepts TCP subscribers for an outlet and spreads samples to them. Accept runs on the io thread
 * and starts a FeedConnection for each socket with the shared content and a reference to this
 * service. Add and Remove maintain the subscriber list that Deliver, Subscribers and Dropped read
 * under lock_. Remove adds a leaving connection's drop count to retiredDropped_, so Dropped keeps
 * it. Finish closes the acceptor and calls done once every open connection has finished.
 */
#include "lsl/DataService.h"

#include <algorithm>
#include <asio/post.hpp>
#include <chrono>

namespace ondrix::lsl {

DataService::DataService(asio::io_context& io, asio::ip::tcp::acceptor acceptor,
                         std::shared_ptr<const FeedContent> content)
    : io_(io), acceptor_(std::move(acceptor)), retry_(io), content_(std::move(content)) {}

DataService::~DataService() {
    ScopedLock lock(lock_);
    subscribers_.clear();
}

void DataService::Start() {
    Accept();
}

void DataService::Accept() {
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        // Aborted means the acceptor was closed, as Finish does, and no accept follows.
        if (error == asio::error::operation_aborted) return;
        if (!error) {
            std::make_shared<FeedConnection>(std::move(socket), content_, *this)->Start();
            // Re-armed after each accepted socket, so one accept is always pending.
            return Accept();
        }
        // Out of descriptors, say: try again a little later rather than spin.
        retry_.expires_after(std::chrono::milliseconds(100));
        retry_.async_wait([this](const asio::error_code& e) {
            if (!e) Accept();
        });
    });
}

void DataService::Finish(std::function<void()> done) {
    asio::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
    std::vector<std::shared_ptr<FeedConnection>> open;
    {
        ScopedLock lock(lock_);
        // Copied so that each connection's Finish runs without the list lock held.
        open = subscribers_;
    }
    // With no subscribers, done runs at once.
    if (open.empty()) return done();
    // Each connection's callback lowers the shared count, and the one that brings it to zero calls
    // done; with three connections, done runs after the third.
    auto left = std::make_shared<std::size_t>(open.size());
    for (const auto& connection : open) {
        connection->Finish([left, done] {
            if (--*left == 0) done();
        });
    }
}

void DataService::Deliver(const std::vector<std::string>& samples) {
    ScopedLock lock(lock_);
    for (const auto& subscriber : subscribers_) {
        // A Flush is posted only when Enqueue returns true, so the network write runs on the io
        // thread rather than the caller's.
        if (subscriber->Enqueue(samples)) {
            asio::post(io_, [subscriber] { subscriber->Flush(); });
        }
    }
}

int DataService::Subscribers() const {
    ScopedLock lock(lock_);
    return static_cast<int>(subscribers_.size());
}

uint64_t DataService::Dropped() const {
    ScopedLock lock(lock_);
    uint64_t total = retiredDropped_;
    for (const auto& subscriber : subscribers_) total += subscriber->Dropped();
    return total;
}

void DataService::Add(const std::shared_ptr<FeedConnection>& connection) {
    ScopedLock lock(lock_);
    subscribers_.push_back(connection);
}

void DataService::Remove(const std::shared_ptr<FeedConnection>& connection) {
    ScopedLock lock(lock_);
    const auto it = std::find(subscribers_.begin(), subscribers_.end(), connection);
    // A connection not in the list, removed twice say, changes nothing, so its drops are not
    // counted twice.
    if (it == subscribers_.end()) return;
    retiredDropped_ += connection->Dropped();
    subscribers_.erase(it);
}

}  // namespace ondrix::lsl
