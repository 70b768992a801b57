#pragma once

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lsl/Inlet.h"
#include "lsl/MarkerDecoder.h"
#include "lsl/StreamInfo.h"

namespace ondrix::lsl {

// The inlet's work on its io thread: resolve (queries to 127.0.0.1 every
// half second until a one-channel string or int32 stream answers), subscribe
// (handshake, test patterns), read markers, probe the clock every 2 s, and
// start over half a second after the feed ends or misbehaves.
// Threads: everything on the inlet's io thread; it reports to the Inlet
// through the Inlet's locked setters.
class InletSession : public std::enable_shared_from_this<InletSession> {
  public:
    InletSession(asio::io_context& io, Inlet& owner, std::string query,
                 const InletOptions& options);

    void Start();

  private:
    void Resolve();
    void SendWave();
    void ReceiveReply();
    void Subscribe(StreamInfo info);
    void ReadResponse();
    void CheckResponse(std::size_t length);
    void ReadFeed();
    void StartOver();
    void ProbeRound();
    void SendProbe();
    void ReceiveProbeReply();
    void EndRound();

    asio::io_context& io_;
    Inlet& owner_;
    const std::string query_;
    const InletOptions options_;

    // Each attempt has its number; handlers of an older one do nothing.
    uint64_t attempt_ = 0;

    asio::ip::udp::socket resolver_;
    asio::steady_timer waveTimer_;
    std::string queryId_;
    std::array<char, 65536> reply_{};
    asio::ip::udp::endpoint replier_;

    asio::ip::tcp::socket feed_;
    asio::steady_timer deadline_;
    std::optional<StreamInfo> stream_;
    std::string incoming_;
    std::array<char, 16384> chunk_{};
    std::optional<MarkerDecoder> decoder_;

    asio::ip::udp::socket clock_;
    asio::steady_timer probeTimer_;
    std::array<char, 512> probeReply_{};
    asio::ip::udp::endpoint prober_;
    uint64_t wave_ = 0;
    int probesSent_ = 0;
    struct Probe {
        double rtt;
        double offset;
    };
    std::vector<Probe> probes_;
};

}  // namespace ondrix::lsl
