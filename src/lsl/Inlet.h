#pragma once

#include <asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lsl/Marker.h"
#include "lsl/Scope.h"
#include "lsl/StreamInfo.h"
#include "platform/CriticalSection.h"
#include "platform/ThreadAnnotations.h"

namespace ondrix::lsl {

class InletSession;

struct InletOptions {
    // Where resolve queries go: in the machine scope (the default) to
    // 127.0.0.1 only; in the link and site scopes also to the broadcast
    // address and the scope's multicast groups (through
    // `multicastInterface`; any: the system's choice), and the stream is
    // followed on whichever host answered.
    Scope scope = Scope::Machine;
    asio::ip::address_v4 multicastInterface;
    // Markers kept until Take; beyond it the oldest are dropped, counted.
    std::size_t maxQueued = 100000;
    // The shared discovery port, and the range whose every service port on
    // this machine a resolve queries too.
    uint16_t discoveryPort = 16571;
    uint16_t basePort = 16572;
    int portCount = 32;
    // Streams never followed whatever the query says (this program's own
    // trigger stream: following it would write each trigger change twice).
    std::function<bool(const StreamInfo&)> ignore;
    // After this long without a byte on the feed, a resolve checks that the
    // stream followed is still the one that answers the query; a connection
    // that a new outlet of the same source has replaced is left for it.
    std::chrono::milliseconds watchdog{15000};
    // How long a resolve weighs answers after the first.
    std::chrono::milliseconds gatherAnswers{250};
};

// Receives a one-channel marker stream (string or int32, any rate) from an
// LSL outlet in its scope. It resolves the stream by a query (in the machine
// scope sent to 127.0.0.1 only), subscribes, keeps the markers with their timestamps, and
// estimates the clock offset to the sender (local - remote, added to a
// marker's timestamp to place it on LslClock). Of the streams that answer a
// resolve, it follows the one of the source it followed before, else the
// newest. When the connection ends (the outlet stopped or restarted), or the
// watchdog finds another outlet of the same source answering in its place,
// it resolves again; markers sent meanwhile are gone.
//
// Threads: an io thread of its own does all network I/O. Take, Connected,
// Stream, TimeCorrection and Dropped may be called from any thread (they
// take the inlet's lock briefly); Open and the destructor from one owner.
class Inlet {
  public:
    // `query` is a predicate such as "session_id='default' and name='Triggers'".
    // Empty, with `error`, when the query is not one outlets can match.
    static std::unique_ptr<Inlet> Open(std::string query, const InletOptions& options,
                                       std::string& error);
    ~Inlet();
    Inlet(const Inlet&) = delete;
    Inlet& operator=(const Inlet&) = delete;

    // The markers received since the last call, oldest first.
    std::vector<Marker> Take() EXCLUDES(lock_);
    // Whether a feed is up (handshake and test patterns checked).
    bool Connected() const EXCLUDES(lock_);
    // The stream subscribed to last (its uid changes when the outlet restarts).
    std::optional<StreamInfo> Stream() const EXCLUDES(lock_);
    // local - remote clock, from the latest round of probes; empty before.
    std::optional<double> TimeCorrection() const EXCLUDES(lock_);
    // Markers lost to a full queue.
    uint64_t Dropped() const EXCLUDES(lock_);

    // Called from the io thread.
    void Deliver(Marker marker) EXCLUDES(lock_);
    void SetConnected(std::optional<StreamInfo> stream) EXCLUDES(lock_);
    void SetTimeCorrection(double correction) EXCLUDES(lock_);

  private:
    explicit Inlet(const InletOptions& options);

    const InletOptions options_;
    mutable CriticalSection lock_;
    std::deque<Marker> markers_ GUARDED_BY(lock_);
    uint64_t dropped_ GUARDED_BY(lock_) = 0;
    bool connected_ GUARDED_BY(lock_) = false;
    std::optional<StreamInfo> stream_ GUARDED_BY(lock_);
    std::optional<double> correction_ GUARDED_BY(lock_);

    asio::io_context io_;
    std::shared_ptr<InletSession> session_;
    std::thread thread_;
};

}  // namespace ondrix::lsl
