#pragma once

#include <asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "lsl/Scope.h"
#include "lsl/StreamInfo.h"

namespace ondrix::lsl {

class DataService;
class DiscoveryResponder;

struct OutletOptions {
    // The most samples a subscriber's queue holds, whatever the peer asks
    // for (a recorder asks for 360 s); beyond it the oldest are dropped.
    int64_t maxBufferedSamples = 1 << 16;
    // Discovery listens here (shared with other outlets); the data and
    // service ports are the first free ones of [basePort, basePort + portCount).
    uint16_t discoveryPort = 16571;
    uint16_t basePort = 16572;
    int portCount = 32;
    // Machine: everything listens on 127.0.0.1 and answers this machine
    // only. Link and site: the ports listen on every interface, the
    // discovery port joins the scope's multicast groups on
    // `multicastInterface` (any: the system's choice) and answers any host.
    Scope scope = Scope::Machine;
    asio::ip::address_v4 multicastInterface;
    // False: a wider scope without the groups, found by queries sent
    // straight to its ports (a host that must send no multicast at all:
    // joining a group sends a membership report).
    bool joinGroups = true;
};

// A stream that LSL peers can find, subscribe to and time-synchronise with.
// In machine scope everything listens on the loopback: the data service and
// the service socket bind 127.0.0.1, and the shared discovery port answers
// queries from 127.0.0.1 only. The link and site scopes listen on every
// interface and join the scope's multicast groups (OutletOptions).
//
// Threads: the outlet runs its own io thread for all network I/O. Push* never
// blocks on the network and does no I/O: it encodes the samples, appends them
// to each subscriber's bounded queue (a slow subscriber loses its oldest
// samples, counted in Dropped) and wakes the io thread. Push*, Subscribers,
// Dropped and Info may be called from any thread, Push* from one thread at a
// time; the outlet is destroyed on a thread that is not pushing.
// Destroying it first writes what every subscriber has queued and ends each
// stream, waiting kDrainBound at most for subscribers that stopped reading.
class Outlet {
  public:
    static constexpr std::chrono::milliseconds kDrainBound{1000};

    // Fills uid, created_at, hostname (when empty) and the ports into `info`.
    // Empty, with a message in `error`, when the info is unusable or no port
    // can be bound.
    static std::unique_ptr<Outlet> Open(StreamInfo info, const OutletOptions& options,
                                        std::string& error);
    ~Outlet();
    Outlet(const Outlet&) = delete;
    Outlet& operator=(const Outlet&) = delete;

    const StreamInfo& Info() const { return info_; }
    // What the operator should know of a wider scope: the groups that
    // could not be joined (the outlet is then found by direct queries
    // only). Empty when all is well.
    const std::string& Warning() const { return warning_; }

    // `values` holds timestamps.size() samples of channel_count values, one
    // sample after another. False (and nothing sent) when the sizes or the
    // stream's format do not fit.
    bool Push(std::span<const float> values, std::span<const double> timestamps);
    bool Push(std::span<const int32_t> values, std::span<const double> timestamps);
    // One marker on a one-channel string or int32 stream.
    bool PushMarker(std::string_view text, double timestamp);
    bool PushMarker(int32_t value, double timestamp);

    // Connections currently subscribed (handshake done, not yet gone).
    int Subscribers() const;
    // Samples lost by slow subscribers since the outlet opened.
    uint64_t Dropped() const;

  private:
    explicit Outlet(StreamInfo info);

    StreamInfo info_;
    std::string warning_;
    asio::io_context io_;
    std::unique_ptr<DataService> data_;
    std::unique_ptr<DiscoveryResponder> service_;
    std::unique_ptr<DiscoveryResponder> discovery_;
    std::thread thread_;
};

}  // namespace ondrix::lsl
