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
    // The run's sample acquired nearest to `time`, held to the samples
    // handed out so far (an event from before the run goes to its first
    // sample, one from the future to the newest); empty without a run or
    // before its first cycle.
    std::optional<int64_t> SampleAt(double time) const;

  private:
    mutable CriticalSection lock_;
    std::optional<lsl::SampleClock> clock_ GUARDED_BY(lock_);
    int64_t delivered_ GUARDED_BY(lock_) = 0;
};

}  // namespace ondrix
