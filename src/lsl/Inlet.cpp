/*
 * Owns the io thread and the marker queue that an InletSession fills. Open validates its
 * arguments, builds the session on io_, posts Start so the session begins on the io thread, and
 * then starts that thread. The getters copy state under lock_, and the io thread writes it through
 * Deliver and the setters.
 */
#include "lsl/Inlet.h"

#include <asio/post.hpp>

#include "lsl/InletSession.h"
#include "lsl/StreamQuery.h"

namespace ondrix::lsl {

Inlet::Inlet(const InletOptions& options) : options_(options) {}

std::unique_ptr<Inlet> Inlet::Open(std::string query, const InletOptions& options,
                                   std::string& error) {
    // A query holding CR or LF is rejected because SendQuery joins the datagram's lines with
    // "\r\n".
    if (!StreamQuery::Parse(query) || query.find_first_of("\r\n") != std::string::npos) {
        error = "the stream query is not one LSL outlets can match: " + query;
        return nullptr;
    }
    if (options.maxQueued < 1 || options.portCount < 0) {
        error = "the inlet's queue and port range must be positive";
        return nullptr;
    }
    // new is used because the constructor is private, which make_unique cannot reach.
    std::unique_ptr<Inlet> inlet(new Inlet(options));
    inlet->session_ = std::make_shared<InletSession>(inlet->io_, *inlet, std::move(query), options);
    asio::post(inlet->io_, [session = inlet->session_] { session->Start(); });
    inlet->thread_ = std::thread([io = &inlet->io_] {
        // The session always has a wait pending; run returns at stop().
        auto guard = asio::make_work_guard(*io);
        io->run();
    });
    return inlet;
}

Inlet::~Inlet() {
    // stop makes run return, so the join does not wait on the session's endless timers.
    io_.stop();
    if (thread_.joinable()) thread_.join();
}

std::vector<Marker> Inlet::Take() {
    ScopedLock lock(lock_);
    std::vector<Marker> out(std::make_move_iterator(markers_.begin()),
                            std::make_move_iterator(markers_.end()));
    markers_.clear();
    return out;
}

bool Inlet::Connected() const {
    ScopedLock lock(lock_);
    return connected_;
}

std::optional<StreamInfo> Inlet::Stream() const {
    ScopedLock lock(lock_);
    return stream_;
}

std::optional<double> Inlet::TimeCorrection() const {
    ScopedLock lock(lock_);
    return correction_;
}

uint64_t Inlet::Dropped() const {
    ScopedLock lock(lock_);
    return dropped_;
}

void Inlet::Deliver(Marker marker) {
    ScopedLock lock(lock_);
    markers_.push_back(std::move(marker));
    // With maxQueued 2, a third marker drops the oldest one and dropped_ becomes 1.
    if (markers_.size() > options_.maxQueued) {
        markers_.pop_front();
        ++dropped_;
    }
}

void Inlet::SetConnected(std::optional<StreamInfo> stream) {
    ScopedLock lock(lock_);
    connected_ = stream.has_value();
    // A disconnect keeps stream_, so Stream still reports the last stream followed.
    if (stream) stream_ = std::move(stream);
}

void Inlet::SetTimeCorrection(double correction) {
    ScopedLock lock(lock_);
    correction_ = correction;
}

}  // namespace ondrix::lsl
