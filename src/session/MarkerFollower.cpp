/*
 * Runs a background thread that calls TakeNow every 10 ms. TakeNow drains the inlet, corrects each
 * marker's time to this host's clock and queues it, then places the queued markers in arrival
 * order through the run clock. The front marker holds back the whole queue while its sample has
 * not been read, unless the queue grows past its limit. takeLock_ keeps the thread and a direct
 * TakeNow call from interleaving. waitLock_ and wake_ only serve the loop's sleep and the
 * destructor's stop.
 */
#include "session/MarkerFollower.h"

#include <chrono>

#include "session/RunClock.h"

namespace ondrix {

namespace {

// How often the thread looks for markers: well inside a record, and cheap.
constexpr std::chrono::milliseconds kTakePeriod{10};

}  // namespace

std::unique_ptr<MarkerFollower> MarkerFollower::Open(const std::string& query,
                                                     const lsl::InletOptions& options,
                                                     const RunClock& clock, Place place,
                                                     std::string& error) {
    auto inlet = lsl::Inlet::Open(query, options, error);
    if (!inlet) return nullptr;
    return std::unique_ptr<MarkerFollower>(
        new MarkerFollower(std::move(inlet), clock, std::move(place)));
}

MarkerFollower::MarkerFollower(std::unique_ptr<lsl::Inlet> inlet, const RunClock& clock,
                               Place place)
    : inlet_(std::move(inlet)), clock_(clock), place_(std::move(place)) {
    // The thread starts last, after every member it uses has been set.
    thread_ = std::thread(&MarkerFollower::Loop, this);
}

MarkerFollower::~MarkerFollower() {
    {
        std::lock_guard lock(waitLock_);
        // quit_ is set under waitLock_ so the loop cannot miss it between its check and its wait.
        quit_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // The inlet is released only after the thread has stopped using it.
    inlet_.reset();
}

void MarkerFollower::Loop() {
    std::unique_lock lock(waitLock_);
    while (!quit_) {
        // The wait lock is released while taking, so a slow take does not block the destructor.
        lock.unlock();
        TakeNow();
        lock.lock();
        wake_.wait_for(lock, kTakePeriod, [this] { return quit_; });
    }
}

void MarkerFollower::TakeNow() {
    std::lock_guard take(takeLock_);
    const std::vector<lsl::Marker> markers = inlet_->Take();
    // Without a correction yet the sender shares this host's clock.
    const double correction = inlet_->TimeCorrection().value_or(0.0);
    for (const lsl::Marker& marker : markers) {
        ++received_;
        waiting_.push_back({marker.timestamp + correction, marker.text});
    }
    while (!waiting_.empty()) {
        const RunClock::Place at = clock_.Locate(waiting_.front().time);
        // A NotYet front marker keeps itself and everything behind it queued. Once the queue
        // passes kMaxWaiting, it is placed without a sample.
        if (at.kind == RunClock::Place::Kind::NotYet && waiting_.size() <= kMaxWaiting) return;
        std::optional<int64_t> sample;
        // Any other kind of place, such as a time outside a run, is passed on with an empty
        // sample.
        if (at.kind == RunClock::Place::Kind::At) sample = at.sample;
        // written_ counts only the markers `place` accepts; without a `place`, markers are still
        // consumed.
        if (place_ && place_(sample, waiting_.front().text)) ++written_;
        waiting_.pop_front();
    }
}

MarkerFollower::State MarkerFollower::Snapshot() const {
    State state;
    state.connected = inlet_->Connected();
    if (const auto stream = inlet_->Stream()) state.stream = stream->name;
    state.received = received_.load();
    state.written = written_.load();
    state.dropped = inlet_->Dropped();
    return state;
}

}  // namespace ondrix
