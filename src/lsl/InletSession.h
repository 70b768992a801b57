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
#include <string_view>
#include <vector>

#include "lsl/Inlet.h"
#include "lsl/MarkerDecoder.h"
#include "lsl/StreamInfo.h"

namespace ondrix::lsl {

// The inlet's work on its io thread: resolve (queries to the scope's
// addresses and this machine's service ports every half second until a one-channel string or int32
// stream answers; the answers of a moment after the first are weighed together), subscribe
// (handshake, test patterns), read markers, probe the clock every 2 s, check a silent feed against
// a fresh resolve, and start over half a second after the feed ends or misbehaves. Threads:
// everything on the inlet's io thread; it reports to the Inlet through the Inlet's locked setters.
class InletSession : public std::enable_shared_from_this<InletSession> {
  public:
    InletSession(asio::io_context& io, Inlet& owner, std::string query,
                 const InletOptions& options);

    void Start();

  private:
    void SendQuery(asio::ip::udp::socket& socket, const std::string& id);
    // The stream a discovery reply describes, when it answers query `id`
    // and is one to follow.
    std::optional<StreamInfo> Answer(std::string_view text, const std::string& id,
                                     const asio::ip::udp::endpoint& from) const;
    void OpenQuerySocket(asio::ip::udp::socket& socket) const;
    void Resolve();
    void SendWave();
    void ReceiveReply();
    void Choose();
    void Watch();
    void CheckStillAnswering();
    void ReceiveCheckReply();
    void EndCheck();
    void Subscribe(StreamInfo info, asio::ip::address address);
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
    // The answers of the resolve under way, and of the watchdog's check.
    struct Found {
        StreamInfo info;
        asio::ip::address address;  // the host that answered
    };
    std::vector<Found> candidates_;
    std::vector<StreamInfo> checkAnswers_;
    std::string followedSource_;  // the source_id followed last
    asio::ip::address peer_;      // the host of the stream followed
    std::chrono::steady_clock::time_point lastReceived_;
    asio::steady_timer watchdog_;
    asio::ip::udp::socket checker_;
    std::string checkId_;
    std::array<char, 65536> checkReply_{};
    asio::ip::udp::endpoint checkReplier_;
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
