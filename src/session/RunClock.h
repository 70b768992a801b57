#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "lsl/SampleClock.h"
#include "platform/CriticalSection.h"
#include "platform/ThreadAnnotations.h"

namespace ondrix {

// When each sample of the current run was acquired, on the LSL clock: the
// cycles feed it what they have handed out and when, and whoever must put an
// event at its sample (a marker from the network) asks it back.
//
// Threads: Start from the session's thread before a run; Observe from the
// cycle's thread (under the data lock: a short leaf lock); SampleAt and
// Running from any thread; LocateWaiting from any thread but the one whose
// cycles feed it, holding no engine lock.
class RunClock {
  public:
    // A new run at `rate` samples per second; nothing is known of it yet.
    void Start(double rate);
    // No run: SampleAt answers nothing.
    void End();
    void Observe(int64_t delivered, double hostTime);
    // Where an event at `time` belongs in the run.
    struct Place {
        enum class Kind {
            NoRun,   // no run is acquired: it belongs to none
            Before,  // it happened before the run's first sample: in none
            NotYet,  // its sample has not been handed out yet: ask again later
            At,      // at `sample`
        };
        Kind kind = Kind::NoRun;
        int64_t sample = 0;
    };
    // At the mapped sample, but never before the newest sample a cycle had
    // read by `time`: that one was surely acquired by then, whatever the
    // mapping, which follows the cycles slowly, says.
    Place Locate(double time) const;
    // Locate, waiting up to `bound` while the sample is not handed out yet:
    // each cycle (and the run's end) looks again. NotYet after the bound.
    Place LocateWaiting(double time, std::chrono::milliseconds bound) const;
    // An event this little before the first sample is put at it: the
    // mapping of the first cycles is no finer.
    static constexpr double kEarlyTolerance = 0.001;

  private:
    void Wake();
    mutable CriticalSection lock_;
    std::optional<lsl::SampleClock> clock_ GUARDED_BY(lock_);
    int64_t delivered_ GUARDED_BY(lock_) = 0;
    // The last cycles: when each ran and what had been read by then.
    struct Seen {
        double time = 0;
        int64_t delivered = 0;
    };
    static constexpr std::size_t kSeen = 64;
    std::array<Seen, kSeen> seen_ GUARDED_BY(lock_){};
    std::size_t seenCount_ GUARDED_BY(lock_) = 0;
    // Wakes LocateWaiting; lock_ may be taken under it, never it under lock_.
    mutable std::mutex waitLock_;
    mutable std::condition_variable moved_;
};

}  // namespace ondrix
