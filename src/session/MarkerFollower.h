#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lsl/Inlet.h"

namespace ondrix {

class RunClock;

// Follows the marker streams a query names and hands each marker on with
// the run's sample it belongs to: its timestamp, corrected to this host's
// clock, mapped through the run's clock. A marker usually comes before the
// cycle that reads its sample: it waits for it, and the ones after it wait
// behind it, so they are handed on in order. A marker that belongs to no run
// has no sample; it is counted all the same.
//
// Threads: a thread of its own takes the inlet's markers every few
// milliseconds and calls `place` there (never under an engine lock).
// Snapshot from any thread. Constructed and destroyed on the session's
// thread; the destructor stops the thread and the inlet.
class MarkerFollower {
  public:
    // `sample` is empty when no run is acquired; true: the marker went into
    // a recording file.
    using Place = std::function<bool(std::optional<int64_t> sample, const std::string& text)>;

    struct State {
        bool connected = false;
        std::string stream;  // the name of the stream subscribed last
        int64_t received = 0;
        int64_t written = 0;
        uint64_t dropped = 0;  // lost to a full queue before they were taken
    };

    // Empty, with `error`, when the query is not one outlets can match.
    static std::unique_ptr<MarkerFollower> Open(const std::string& query,
                                                const lsl::InletOptions& options,
                                                const RunClock& clock, Place place,
                                                std::string& error);
    ~MarkerFollower();
    MarkerFollower(const MarkerFollower&) = delete;
    MarkerFollower& operator=(const MarkerFollower&) = delete;

    State Snapshot() const;
    // Takes and places what has arrived now, on the caller's thread (tests).
    void TakeNow();

  private:
    MarkerFollower(std::unique_ptr<lsl::Inlet> inlet, const RunClock& clock, Place place);
    void Loop();

    // Markers waiting for their sample, at most this many (beyond it the
    // oldest are handed on without one: counted, not written).
    static constexpr std::size_t kMaxWaiting = 100000;
    struct Waiting {
        double time;  // on this host's clock
        std::string text;
    };

    std::unique_ptr<lsl::Inlet> inlet_;
    const RunClock& clock_;
    const Place place_;
    std::mutex takeLock_;          // one taker at a time: markers stay in order
    std::deque<Waiting> waiting_;  // under takeLock_
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> written_{0};
    std::mutex waitLock_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace ondrix
