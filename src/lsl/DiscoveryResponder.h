#pragma once

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lsl/StreamInfo.h"

namespace ondrix::lsl {

// Answers discovery queries ("LSL:shortinfo\r\n<query>\r\n<port> <id>\r\n")
// that match the stream with "<id>\r\n<shortinfo>", sent to the asker's
// address at its return port; the service socket also answers clock probes,
// to the probe's own address and port. In the machine scope only datagrams
// from 127.0.0.1 are answered, so nothing is ever sent off this host.
// Threads: constructed and destroyed by the outlet while its io thread is not
// running; everything else runs on the io thread.
class DiscoveryResponder {
  public:
    struct Reply {
        std::string datagram;
        uint16_t port = 0;
    };
    // The reply to a discovery datagram; empty when it is not a query, the
    // return port is 0, or the stream does not match.
    static std::optional<Reply> Answer(std::string_view request, const StreamInfo& info);

    // Takes a bound socket; answers clock probes when `service`.
    // `machineOnly`: queries from any other address than 127.0.0.1 are
    // ignored (the machine scope).
    DiscoveryResponder(asio::ip::udp::socket socket, StreamInfo info, bool service,
                       bool machineOnly);

    // Starts listening (posts onto the socket's io_context).
    void Start();
    // Stops answering: an outlet that is going is no longer found (io thread).
    void Stop();

  private:
    void Receive();
    void Handle(std::size_t size, double received);

    asio::ip::udp::socket socket_;
    const StreamInfo info_;
    const bool service_;
    const bool machineOnly_;
    std::array<char, 65536> buffer_{};
    asio::ip::udp::endpoint sender_;
};

}  // namespace ondrix::lsl
