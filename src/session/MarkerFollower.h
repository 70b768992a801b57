#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
// clock, mapped through the run's clock. A marker that arrives while no run
// is acquired has no sample; it is counted all the same.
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

    std::unique_ptr<lsl::Inlet> inlet_;
    const RunClock& clock_;
    const Place place_;
    std::mutex takeLock_;  // one taker at a time: markers stay in order
    std::atomic<int64_t> received_{0};
    std::atomic<int64_t> written_{0};
    std::mutex waitLock_;
    std::condition_variable wake_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace ondrix
