#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lsl/LslClock.h"
#include "lsl/SampleEncoder.h"
#include "lsl/StreamInfo.h"
#include "support/LoopbackAddress.h"

namespace ondrix::bench {

// A subscriber in this process that notes, for every float32 sample of a
// stream, the LSL clock when its last byte was read. The reference peer
// pulls in its own rhythm, which would measure the peer; this reads as the
// bytes come. One thread of its own; Received() any thread, the rest after Stop.
class FeedTimer {
  public:
    explicit FeedTimer(const lsl::StreamInfo& info)
        : sampleBytes_(1 + 8 + 4 * static_cast<std::size_t>(info.channelCount)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = test::LoopbackAddress(info.v4DataPort);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            throw std::runtime_error("cannot connect to the outlet");
        }
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string request =
            "LSL:streamfeed/110 " + info.uid +
            "\r\nNative-Byte-Order: 1234\r\nEndian-Performance: 0\r\nHas-IEEE754-Floats: 1\r\n"
            "Supports-Subnormals: 1\r\nValue-Size: 4\r\nData-Protocol-Version: 110\r\n"
            "Max-Buffer-Length: 360\r\nMax-Chunk-Length: 0\r\n\r\n";
        if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            throw std::runtime_error("cannot subscribe");
        }
        // The response, then the two test patterns.
        std::string head;
        char c = 0;
        while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
            if (::recv(fd_, &c, 1, 0) != 1) throw std::runtime_error("no response");
            head += c;
        }
        if (head.rfind("LSL/110 200 OK", 0) != 0) throw std::runtime_error("refused: " + head);
        skip_ =
            lsl::SampleEncoder::TestPatterns(lsl::ChannelFormat::Float32, info.channelCount).size();
        thread_ = std::thread([this] { Read(); });
    }
    ~FeedTimer() { Stop(); }
    FeedTimer(const FeedTimer&) = delete;
    FeedTimer& operator=(const FeedTimer&) = delete;

    // Ends reading; the arrivals and the thread's CPU time are then final.
    void Stop() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Samples read so far; any thread.
    int64_t Received() const { return received_.load(std::memory_order_relaxed); }
    // The LSL clock at the arrival of each sample, in order.
    const std::vector<double>& Arrivals() const { return arrivals_; }
    // The CPU seconds the reading thread used.
    double CpuSeconds() const { return cpu_; }

  private:
    void Read() {
        std::vector<char> buffer(1 << 20);
        std::size_t pending = 0;  // bytes of the sample being read
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (got <= 0) break;
            const double now = lsl::LslClock();
            auto bytes = static_cast<std::size_t>(got);
            const std::size_t skipped = std::min(skip_, bytes);
            skip_ -= skipped;
            bytes -= skipped;
            pending += bytes;
            for (; pending >= sampleBytes_; pending -= sampleBytes_) arrivals_.push_back(now);
            received_.store(static_cast<int64_t>(arrivals_.size()), std::memory_order_relaxed);
        }
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        cpu_ = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }

    int fd_ = -1;
    const std::size_t sampleBytes_;
    std::size_t skip_ = 0;
    std::thread thread_;
    std::vector<double> arrivals_;  // the reading thread's until Stop
    std::atomic<int64_t> received_{0};
    double cpu_ = 0;
};

}  // namespace ondrix::bench
