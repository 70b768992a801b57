#pragma once

#include <cstdint>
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
// Running from any thread.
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
    Place Locate(double time) const;
    // An event this little before the first sample is put at it: the
    // mapping of the first cycles is no finer.
    static constexpr double kEarlyTolerance = 0.001;

  private:
    mutable CriticalSection lock_;
    std::optional<lsl::SampleClock> clock_ GUARDED_BY(lock_);
    int64_t delivered_ GUARDED_BY(lock_) = 0;
};

}  // namespace ondrix
