#pragma once

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lsl/StreamInfo.h"
#include "platform/CriticalSection.h"
#include "platform/ThreadAnnotations.h"

namespace ondrix::lsl {

class DataService;

// What every connection of one outlet serves; fixed for the outlet's life.
struct FeedContent {
    StreamInfo info;
    std::string shortInfo;
    std::string fullInfo;
    std::string testPatterns;
    int64_t maxBuffered = 0;  // the outlet's own cap on a subscriber's queue
};

// One TCP connection to the data service. It reads one request: "LSL:fullinfo"
// and "LSL:shortinfo" are answered and closed; "LSL:streamfeed/1xx" gets the
// handshake and test patterns and the connection becomes a subscriber, fed
// from its own bounded queue: when the peer reads too slowly the oldest
// samples are dropped and counted, so the producer never waits for it.
// A request must arrive within kRequestSeconds.
// Threads: Enqueue and Dropped from the producer (any thread, under the data
// service's list lock); everything else on the outlet's io thread.
class FeedConnection : public std::enable_shared_from_this<FeedConnection> {
  public:
    static constexpr int kRequestSeconds = 10;
    static constexpr std::size_t kMaxSamplesPerWrite = 1024;

    FeedConnection(asio::ip::tcp::socket socket, std::shared_ptr<const FeedContent> content,
                   DataService& service);

    void Start();

    // Queues encoded samples; true when the io thread should be woken to
    // write them (the caller posts Flush).
    bool Enqueue(const std::vector<std::string>& samples) EXCLUDES(queueLock_);
    // Samples this subscriber has lost to a full queue.
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // Writes what is queued unless a write is under way (io thread).
    void Flush() EXCLUDES(queueLock_);
    // The outlet is going: writes what is queued, then ends the stream, so
    // a subscriber reading on gets every sample pushed. `closed` runs once
    // the connection is closed, however that comes (io thread).
    void Finish(std::function<void()> closed) EXCLUDES(queueLock_);

  private:
    void ReadCommand();
    void OnCommand(std::size_t lineLength);
    void ReadQueryLine();
    void ReadFeedHeaders();
    void OnFeedRequest(std::size_t length);
    void WriteAndClose(std::string text);
    void WatchForEnd();
    void Close();

    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    const std::shared_ptr<const FeedContent> content_;
    DataService& service_;

    // io thread only.
    std::string request_;
    std::string writing_;  // the bytes of the write under way
    std::vector<std::string> taken_;
    bool writeBusy_ = false;
    bool subscribed_ = false;
    bool closed_ = false;
    // Set while the outlet is going: Finish was called.
    std::function<void()> onClosed_;
    int64_t maxChunk_ = 0;
    std::array<char, 256> discard_{};

    CriticalSection queueLock_;
    std::deque<std::string> queue_ GUARDED_BY(queueLock_);
    std::size_t capacity_ GUARDED_BY(queueLock_) = 0;
    bool wakePending_ GUARDED_BY(queueLock_) = false;
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace ondrix::lsl
