/*
 * Serves one accepted TCP connection of an outlet through a chain of async handlers on the io
 * thread. Start arms the request deadline and reads a command line, and OnCommand then picks
 * fullinfo, shortinfo or streamfeed. Each branch either writes an answer and closes, or completes
 * the handshake and registers with the data service as a subscriber. From then on the producer
 * calls Enqueue to fill the bounded queue under queueLock_, and Flush on the io thread drains it
 * in batches, one write at a time guarded by writeBusy_. Every handler holds a shared_ptr to the
 * connection, so it lives until its last pending operation completes.
 */
#include "lsl/FeedConnection.h"

#include <algorithm>
#include <asio/read_until.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <utility>

#include "lsl/DataService.h"
#include "lsl/FeedHandshake.h"
#include "lsl/WireText.h"

namespace ondrix::lsl {

namespace {

// A request longer than this is not one a peer sends.
constexpr std::size_t kMaxRequest = 65536;

}  // namespace

FeedConnection::FeedConnection(asio::ip::tcp::socket socket,
                               std::shared_ptr<const FeedContent> content, DataService& service)
    : socket_(std::move(socket)),
      deadline_(socket_.get_executor()),
      content_(std::move(content)),
      service_(service) {}

void FeedConnection::Start() {
    asio::error_code ignored;
    // Samples go out as small writes, so Nagle's delay is turned off; if the option fails, the
    // connection still works.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    deadline_.expires_after(std::chrono::seconds(kRequestSeconds));
    // The timer only closes connections that are not subscribers by then. A successful handshake
    // also cancels it, so the wait completes with operation_aborted.
    deadline_.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (!error && !self->subscribed_) self->Close();
    });
    ReadCommand();
}

void FeedConnection::ReadCommand() {
    // The dynamic buffer caps request_ at kMaxRequest, so a line that has no newline within that
    // many bytes fails the read and closes. read_until may read past the newline, and the extra
    // bytes stay in request_ for the next read.
    asio::async_read_until(
        socket_, asio::dynamic_buffer(request_, kMaxRequest), '\n',
        [self = shared_from_this()](const asio::error_code& error, std::size_t length) {
            if (error) return self->Close();
            self->OnCommand(length);
        });
}

void FeedConnection::OnCommand(std::size_t lineLength) {
    const std::string command(Trimmed(std::string_view(request_).substr(0, lineLength)));
    if (command == "LSL:fullinfo") return WriteAndClose(content_->fullInfo);
    if (command == "LSL:shortinfo") {
        // The command line is erased so the next read_until finds the query line, which may
        // already sit in request_ from the first read.
        request_.erase(0, lineLength);
        return ReadQueryLine();
    }
    // The command line stays in request_: ReadFeedHeaders reads up to the blank line, and Answer
    // receives the command line and the headers together.
    if (command.rfind("LSL:streamfeed/", 0) == 0) return ReadFeedHeaders();
    // A bare "LSL:streamfeed" has no slash, so it falls through to here.
    Close();  // the legacy feed and anything else
}

void FeedConnection::ReadQueryLine() {
    asio::async_read_until(
        socket_, asio::dynamic_buffer(request_, kMaxRequest), '\n',
        [self = shared_from_this()](const asio::error_code& error, std::size_t length) {
            if (error) return self->Close();
            const std::string_view query =
                Trimmed(std::string_view(self->request_).substr(0, length));
            if (self->content_->info.Matches(query))
                return self->WriteAndClose(self->content_->shortInfo);
            self->Close();
        });
}

void FeedConnection::ReadFeedHeaders() {
    asio::async_read_until(
        socket_, asio::dynamic_buffer(request_, kMaxRequest), "\r\n\r\n",
        [self = shared_from_this()](const asio::error_code& error, std::size_t length) {
            if (error) return self->Close();
            self->OnFeedRequest(length);
        });
}

void FeedConnection::OnFeedRequest(std::size_t length) {
    const FeedHandshake answer =
        FeedHandshake::Answer(std::string_view(request_).substr(0, length), content_->info.uid);
    // Any bytes past the blank line are discarded; a subscriber sends nothing that is read
    // afterwards.
    request_.clear();
    switch (answer.outcome) {
        case FeedHandshake::Outcome::Malformed:
            return Close();
        case FeedHandshake::Outcome::Refuse:
            return WriteAndClose(answer.response);
        case FeedHandshake::Outcome::NoData:
            return WriteAndClose(answer.response + content_->testPatterns);
        case FeedHandshake::Outcome::Serve:
            break;
    }
    {
        ScopedLock lock(queueLock_);
        // For example, a peer asking 36000 and an outlet cap of 1000 give 1000. Before this point
        // capacity_ is 0, so Enqueue refuses samples.
        capacity_ = static_cast<std::size_t>(std::min(answer.maxBuffer, content_->maxBuffered));
    }
    maxChunk_ = answer.maxChunk;
    writing_ = answer.response + content_->testPatterns;
    writeBusy_ = true;
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                          self->writeBusy_ = false;
                          if (error) return self->Close();
                          // Samples pushed from here on reach this peer.
                          self->subscribed_ = true;
                          self->deadline_.cancel();
                          self->service_.Add(self);
                          self->WatchForEnd();
                          // Samples enqueued by the producer after Add are sent now, without
                          // waiting for the posted Flush.
                          self->Flush();
                      });
}

void FeedConnection::WriteAndClose(std::string text) {
    // writing_ owns the bytes for the whole async write, because asio::buffer only refers to them.
    writing_ = std::move(text);
    writeBusy_ = true;
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](const asio::error_code&, std::size_t) {
                          self->writeBusy_ = false;
                          asio::error_code ignored;
                          // The shutdown lets the peer read the answer and then an orderly end of
                          // stream.
                          self->socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
                          self->Close();
                      });
}

void FeedConnection::WatchForEnd() {
    // A subscriber sends nothing more; reading notices its leaving at once
    // rather than at the next write.
    socket_.async_read_some(
        asio::buffer(discard_),
        [self = shared_from_this()](const asio::error_code& error, std::size_t) {
            if (error) return self->Close();
            self->WatchForEnd();
        });
}

// Example: capacity 3, 2 queued, 3 samples arrive. The first fills the queue, and each of the next
// two pops the oldest, so lost is 2. The call returns true only once per Flush, so a burst posts a
// single Flush.
bool FeedConnection::Enqueue(const std::vector<std::string>& samples) {
    ScopedLock lock(queueLock_);
    if (capacity_ == 0) return false;
    uint64_t lost = 0;
    for (const std::string& sample : samples) {
        if (queue_.size() == capacity_) {
            queue_.pop_front();
            ++lost;
        }
        queue_.push_back(sample);
    }
    if (lost > 0) dropped_.fetch_add(lost, std::memory_order_relaxed);
    const bool wake = !wakePending_;
    wakePending_ = true;
    return wake;
}

void FeedConnection::Flush() {
    // A skipped call loses nothing, because the completion of the write under way calls Flush
    // again.
    if (writeBusy_ || closed_) return;
    // Samples are moved out under the lock and joined outside it, so a
    // subscriber catching up never holds the producer for long.
    std::size_t limit = kMaxSamplesPerWrite;
    // A chunk length of 10 gives batches of 10 samples; 0 keeps kMaxSamplesPerWrite.
    if (maxChunk_ > 0) limit = std::min(limit, static_cast<std::size_t>(maxChunk_));
    taken_.clear();
    {
        ScopedLock lock(queueLock_);
        // The flag is cleared under the lock, so an Enqueue after this point returns true and
        // posts another Flush.
        wakePending_ = false;
        while (!queue_.empty() && taken_.size() < limit) {
            taken_.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
    }
    writing_.clear();
    for (const std::string& sample : taken_) writing_ += sample;
    // An empty queue with Finish pending means every queued sample has been written, so the stream
    // is ended.
    if (writing_.empty()) {
        if (onClosed_) {
            // The peer reads what is in flight, then the end of the stream.
            asio::error_code ignored;
            socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
            Close();
        }
        return;
    }
    writeBusy_ = true;
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                          self->writeBusy_ = false;
                          if (error) return self->Close();
                          self->Flush();
                      });
}

void FeedConnection::Finish(std::function<void()> closed) {
    // If the connection is already closed, the callback runs at once.
    if (closed_) return closed();
    onClosed_ = std::move(closed);
    Flush();
}

void FeedConnection::Close() {
    // Close may be reached many times, because every failing handler calls it; only the first call
    // acts.
    if (closed_) return;
    closed_ = true;
    deadline_.cancel();
    asio::error_code ignored;
    socket_.close(ignored);
    // Only a connection that Add registered is removed.
    if (subscribed_) service_.Remove(shared_from_this());
    // onClosed_ is cleared before the call, so the callback runs once.
    if (onClosed_) std::exchange(onClosed_, nullptr)();
}

}  // namespace ondrix::lsl
