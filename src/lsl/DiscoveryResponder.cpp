#include "lsl/DiscoveryResponder.h"

#include <charconv>

#include "lsl/LslClock.h"
#include "lsl/TimeSyncResponder.h"
#include "lsl/WireText.h"

namespace ondrix::lsl {

// Expects a header line, a query line, then "<port> <id>" split at the first space or tab; a tail
// "16572 abc" gives port 16572 and id "abc". A port with stray characters, one of 0 or out of
// uint16 range, or an id with whitespace inside gives no reply.
std::optional<DiscoveryResponder::Reply> DiscoveryResponder::Answer(std::string_view request,
                                                                    const StreamInfo& info) {
    const std::size_t first = request.find('\n');
    if (first == std::string_view::npos || Trimmed(request.substr(0, first)) != "LSL:shortinfo") {
        return std::nullopt;
    }
    const std::size_t second = request.find('\n', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view query = Trimmed(request.substr(first + 1, second - first - 1));
    const std::string_view tail = Trimmed(request.substr(second + 1));
    const std::size_t space = tail.find_first_of(" \t");
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view portText = tail.substr(0, space);
    const std::string_view id = Trimmed(tail.substr(space));
    uint16_t port = 0;
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port == 0 ||
        id.empty() || id.find_first_of(" \t\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    if (!info.Matches(query)) return std::nullopt;
    Reply reply;
    // The reply opens with the asker's id so it can match the answer to its query.
    reply.datagram = std::string(id) + "\r\n" + info.ShortInfoXml();
    reply.port = port;
    return reply;
}

DiscoveryResponder::DiscoveryResponder(asio::ip::udp::socket socket, StreamInfo info, bool service,
                                       bool machineOnly)
    : socket_(std::move(socket)),
      info_(std::move(info)),
      service_(service),
      machineOnly_(machineOnly) {
    // A full send buffer drops the reply rather than holding the io thread.
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);
}

void DiscoveryResponder::Start() {
    Receive();
}

void DiscoveryResponder::Stop() {
    asio::error_code ignored;
    socket_.close(ignored);
}

void DiscoveryResponder::Receive() {
    socket_.async_receive_from(
        asio::buffer(buffer_), sender_, [this](const asio::error_code& error, std::size_t size) {
            // A closed socket ends the loop even when the completion carries another error.
            if (error == asio::error::operation_aborted || !socket_.is_open()) return;
            // The clock is read on arrival so the probe answer carries the receive time, not the
            // time after parsing.
            if (!error) Handle(size, LslClock());
            // Other receive errors do not stop the loop; it re-arms.
            Receive();
        });
}

void DiscoveryResponder::Handle(std::size_t size, double received) {
    const asio::ip::address from = sender_.address();
    if (machineOnly_ && from != asio::ip::address(asio::ip::address_v4::loopback())) return;
    const std::string_view request(buffer_.data(), size);
    asio::error_code ignored;
    if (service_) {
        // A probe is answered at the sender's own endpoint; a datagram that is not a probe falls
        // through to discovery.
        if (auto reply = TimeSyncResponder::Answer(request, received, LslClock())) {
            socket_.send_to(asio::buffer(*reply), sender_, 0, ignored);
            return;
        }
    }
    if (auto reply = Answer(request, info_)) {
        // Sent to the sender's address but at the port named in the query, not the sender's source
        // port.
        socket_.send_to(asio::buffer(reply->datagram), asio::ip::udp::endpoint(from, reply->port),
                        0, ignored);
    }
}

}  // namespace ondrix::lsl
