/*
 * Opens an LSL stream by checking its info, binding a TCP acceptor and a UDP service socket in the
 * port range, and building one FeedContent for the data service. It then adds a responder on the
 * service socket and, when the shared port can be bound, one on the discovery port, and runs all
 * of them on the outlet's own io thread. Push calls encode samples on the caller's thread and hand
 * them to DataService::Deliver. The destructor posts the shutdown to the io thread and waits a
 * bounded time for the subscribers to drain before it stops and joins the thread.
 */
#include "lsl/Outlet.h"

#include <asio/ip/multicast.hpp>
#include <asio/post.hpp>
#include <cmath>
#include <future>
#include <vector>

#include "lsl/DataService.h"
#include "lsl/DiscoveryResponder.h"
#include "lsl/LslClock.h"
#include "lsl/SampleEncoder.h"

namespace ondrix::lsl {

namespace {

// The first port of the range the socket can bind on the scope's address
// (the loopback, or every interface), else one the system picks; false when
// even that fails.
template <class Socket, class Endpoint>
bool BindInRange(Socket& socket, const OutletOptions& options) {
    // The loop runs portCount + 1 times and the last pass asks for port 0. With basePort 16572 and
    // portCount 32 it tries 16572 through 16603 and then lets the system pick.
    for (int i = 0; i <= options.portCount; ++i) {
        const bool fallback = i == options.portCount;
        const int port = fallback ? 0 : options.basePort + i;
        // Ports past 65535 are skipped but the fallback pass is still reached. With basePort 65530
        // and portCount 32, only 65530 through 65535 are tried before port 0.
        if (port > 65535) continue;
        asio::error_code error;
        // A failed bind leaves the socket open, so it is closed before each new attempt. The error
        // from closing a socket that was never opened is ignored.
        socket.close(error);
        socket.open(Endpoint().protocol(), error);
        // A failure to open, unlike a failure to bind, ends the search without trying the
        // fallback.
        if (error) return false;
        const auto address = options.scope == Scope::Machine ? asio::ip::address_v4::loopback()
                                                             : asio::ip::address_v4::any();
        socket.bind(Endpoint(address, static_cast<uint16_t>(port)), error);
        if (!error) return true;
    }
    return false;
}

}  // namespace

Outlet::Outlet(StreamInfo info) : info_(std::move(info)) {}

std::unique_ptr<Outlet> Outlet::Open(StreamInfo info, const OutletOptions& options,
                                     std::string& error) {
    if (info.name.empty()) {
        error = "the stream has no name";
        return nullptr;
    }
    if (info.channelCount < 1 || info.channelCount > 65535) {
        error = "the channel count must be between 1 and 65535";
        return nullptr;
    }
    if (!std::isfinite(info.nominalRate) || info.nominalRate < 0) {
        error = "the sampling rate must be 0 (irregular) or positive";
        return nullptr;
    }
    // A portCount of 0 is allowed and leaves only the port the system picks.
    if (options.maxBufferedSamples < 1 || options.portCount < 0) {
        error = "the outlet's buffer and port range must be positive";
        return nullptr;
    }
    // The uid and creation time are set on every Open, so each opened outlet is a distinct stream
    // to its peers.
    info.uid = StreamInfo::NewUid();
    info.createdAt = LslClock();
    if (info.hostname.empty()) info.hostname = StreamInfo::LocalHostname();

    // Plain new is used because the constructor is private and make_unique cannot call it.
    std::unique_ptr<Outlet> outlet(new Outlet(std::move(info)));
    asio::io_context& io = outlet->io_;

    asio::ip::tcp::acceptor acceptor(io);
    // Returning here destroys the outlet before any handler or thread has started.
    if (!BindInRange<asio::ip::tcp::acceptor, asio::ip::tcp::endpoint>(acceptor, options)) {
        error = "no TCP port is free for the stream's data";
        return nullptr;
    }
    asio::error_code failure;
    acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error = "cannot listen for subscribers: " + failure.message();
        return nullptr;
    }
    asio::ip::udp::socket service(io);
    if (!BindInRange<asio::ip::udp::socket, asio::ip::udp::endpoint>(service, options)) {
        error = "no UDP port is free for the stream's service";
        return nullptr;
    }
    // The ports are read after binding, so a fallback to port 0 records the real port. This has to
    // happen before info_ is copied into the content and the responders.
    outlet->info_.v4DataPort = acceptor.local_endpoint().port();
    outlet->info_.v4ServicePort = service.local_endpoint().port();

    auto content = std::make_shared<FeedContent>();
    content->info = outlet->info_;
    content->shortInfo = outlet->info_.ShortInfoXml();
    content->fullInfo = outlet->info_.FullInfoXml();
    content->testPatterns =
        SampleEncoder::TestPatterns(outlet->info_.format, outlet->info_.channelCount);
    content->maxBuffered = options.maxBufferedSamples;

    outlet->data_ = std::make_unique<DataService>(io, std::move(acceptor), content);
    const bool machineOnly = options.scope == Scope::Machine;
    outlet->service_ =
        std::make_unique<DiscoveryResponder>(std::move(service), outlet->info_, true, machineOnly);

    // The shared discovery port: the wildcard address with SO_REUSEADDR, as
    // every outlet on the machine binds it, so that none starves the others.
    // Without it the outlet is still found through its service port.
    asio::ip::udp::socket discovery(io);
    // Any failure on the discovery port is not fatal: the outlet then runs without discovery_ and
    // is reached through its service port.
    discovery.open(asio::ip::udp::v4(), failure);
    if (!failure) discovery.set_option(asio::socket_base::reuse_address(true), failure);
    if (!failure) {
        discovery.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), options.discoveryPort),
                       failure);
    }
    if (!failure) {
        std::string refused;
        const auto groups =
            options.joinGroups ? GroupsOf(options.scope) : std::vector<asio::ip::address_v4>{};
        for (const auto& group : groups) {
            asio::error_code joinError;
            discovery.set_option(asio::ip::multicast::join_group(group, options.multicastInterface),
                                 joinError);
            // Failures are collected per group, so two refused groups give "a, b" in the warning,
            // and the socket is still used for the groups that were joined.
            if (joinError) refused += (refused.empty() ? "" : ", ") + group.to_string();
        }
        if (!refused.empty()) {
            outlet->warning_ = "the multicast groups " + refused +
                               " could not be joined; the streams are found by direct queries only";
        }
        outlet->discovery_ = std::make_unique<DiscoveryResponder>(
            std::move(discovery), outlet->info_, false, machineOnly);
    }

    // Everything is started only once all parts are built, and the io thread comes last so no
    // handler runs on a half-built outlet.
    outlet->data_->Start();
    outlet->service_->Start();
    if (outlet->discovery_) outlet->discovery_->Start();
    // The thread refers to io_ by reference, which stays valid because the destructor joins the
    // thread before the members go away.
    outlet->thread_ = std::thread([&io] { io.run(); });
    return outlet;
}

Outlet::~Outlet() {
    if (thread_.joinable()) {
        // Every subscriber that reads on gets what was pushed before the
        // stream ends: the end of a run reaches a recorder whole. One that
        // stopped reading holds the end for kDrainBound at most.
        std::promise<void> drained;
        std::future<void> ended = drained.get_future();
        // Stop and Finish are posted so that they run on the io thread, which owns every socket.
        asio::post(io_, [this, &drained] {
            service_->Stop();
            if (discovery_) discovery_->Stop();
            data_->Finish([&drained] { drained.set_value(); });
        });
        // The wait ends after kDrainBound even if a subscriber never drains, and the io context is
        // then stopped regardless.
        ended.wait_for(kDrainBound);
    }
    io_.stop();
    if (thread_.joinable()) thread_.join();
}

bool Outlet::Push(std::span<const float> values, std::span<const double> timestamps) {
    const auto channels = static_cast<std::size_t>(info_.channelCount);
    // With 2 channels and 3 timestamps, `values` must hold exactly 6 floats or nothing is sent.
    if (info_.format != ChannelFormat::Float32 || values.size() != timestamps.size() * channels) {
        return false;
    }
    // Each sample is encoded into its own string, so Deliver receives one string per sample. Empty
    // spans pass the check and deliver an empty list.
    std::vector<std::string> samples(timestamps.size());
    for (std::size_t i = 0; i < timestamps.size(); ++i) {
        SampleEncoder::AppendFloat32(samples[i], timestamps[i],
                                     values.subspan(i * channels, channels));
    }
    data_->Deliver(samples);
    return true;
}

bool Outlet::Push(std::span<const int32_t> values, std::span<const double> timestamps) {
    const auto channels = static_cast<std::size_t>(info_.channelCount);
    if (info_.format != ChannelFormat::Int32 || values.size() != timestamps.size() * channels) {
        return false;
    }
    std::vector<std::string> samples(timestamps.size());
    for (std::size_t i = 0; i < timestamps.size(); ++i) {
        SampleEncoder::AppendInt32(samples[i], timestamps[i],
                                   values.subspan(i * channels, channels));
    }
    data_->Deliver(samples);
    return true;
}

bool Outlet::PushMarker(std::string_view text, double timestamp) {
    // A text marker needs a string stream with exactly one channel.
    if (info_.format != ChannelFormat::String || info_.channelCount != 1) return false;
    std::vector<std::string> samples(1);
    const std::string_view values[] = {text};
    SampleEncoder::AppendStrings(samples[0], timestamp, values);
    data_->Deliver(samples);
    return true;
}

bool Outlet::PushMarker(int32_t value, double timestamp) {
    // The int32 format is checked by Push, which returns false on a string or float stream.
    if (info_.channelCount != 1) return false;
    const int32_t values[] = {value};
    const double stamps[] = {timestamp};
    return Push(std::span<const int32_t>(values), std::span<const double>(stamps));
}

int Outlet::Subscribers() const {
    return data_->Subscribers();
}

uint64_t Outlet::Dropped() const {
    return data_->Dropped();
}

}  // namespace ondrix::lsl
