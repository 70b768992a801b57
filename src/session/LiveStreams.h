#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bdf/DisplayScale.h"
#include "lsl/Outlet.h"
#include "lsl/SampleClock.h"
#include "session/StreamDescription.h"

namespace ondrix {

// The 16 trigger inputs of a run of status words, reporting each sample
// whose inputs differ from the one before. The first sample after Reset is
// a change too: a receiver learns the state the run started in.
//
// Threads: a plain value, for the thread that publishes.
class TriggerChanges {
  public:
    struct Change {
        int64_t sample;
        int32_t state;
    };
    // Samples [first, first + status.size()), appended to `out`.
    void Scan(std::span<const uint32_t> status, int64_t first, std::vector<Change>& out);
    void Reset() { known_ = false; }

  private:
    bool known_ = false;
    int32_t state_ = 0;
};

// What the live streams are given at the start of a run.
struct LiveStreamConfig {
    std::string name = "Ondrix";  // the signal stream's; the markers' adds "-Triggers"
    StreamDescription description;
    double rate = 0.0;                 // data output rate, Hz
    std::vector<DisplayScale> scales;  // one per channel of `description`
    lsl::OutletOptions options;
};

// The signal of a run as one float32 EEG stream in microvolts, and the
// changes of its trigger inputs as an int32 Markers stream (the state is a
// number; int32 needs no parsing at the receiver and stays one value per
// marker). Each sample is stamped with its acquisition time from a
// SampleClock fed with the cycles' (samples read, host time).
//
// Threads: Observe and Publish from one thread at a time (the one the blocks are handed
// to, never under an engine lock: pushing only queues, but the conversion
// and the outlet's own locks stay off the cycle). Dropped, Subscribers and
// the infos from any thread. Destroyed on a thread that is not publishing.
class LiveStreams {
  public:
    // Empty with `error` when the configuration does not fit or an outlet
    // cannot be opened.
    static std::unique_ptr<LiveStreams> Open(const LiveStreamConfig& config, std::string& error);

    // Whether `info` is a trigger stream this program publishes (its own or
    // another instance's): following it as markers would write every trigger
    // change, which the status channel holds already, a second time.
    static bool IsTriggerStream(const lsl::StreamInfo& info);

    // Microvolts of a stored value under a channel's scale, as the file's
    // reader computes them, rounded once to float.
    static float Microvolts(const DisplayScale& scale, int32_t digital);

    // The cycle at `hostTime` on the LSL clock had handed out samples
    // [0, delivered) of the run: a point of the mapping that stamps them.
    void Observe(int64_t delivered, double hostTime);

    // `digital` holds samples [first, first + n) of every channel, one sample
    // after another; `status` holds k status words per sample (k = 0 without
    // a status channel; k > 1 when it runs faster than the data). False when
    // the sizes do not fit.
    bool Publish(std::span<const int32_t> digital, std::span<const uint32_t> status, int64_t first);

    const lsl::StreamInfo& SignalInfo() const { return signal_->Info(); }
    // What the operator should know of a wider scope; empty when all is well.
    const std::string& Warning() const { return signal_->Warning(); }
    const lsl::StreamInfo& MarkerInfo() const { return markers_->Info(); }
    // Samples and markers lost by slow subscribers.
    uint64_t Dropped() const { return signal_->Dropped() + markers_->Dropped(); }
    int Subscribers() const { return signal_->Subscribers() + markers_->Subscribers(); }

  private:
    LiveStreams(const LiveStreamConfig& config, std::unique_ptr<lsl::Outlet> signal,
                std::unique_ptr<lsl::Outlet> markers);

    std::vector<DisplayScale> scales_;
    lsl::SampleClock clock_;
    TriggerChanges triggers_;
    std::unique_ptr<lsl::Outlet> signal_;
    std::unique_ptr<lsl::Outlet> markers_;
    // Reused between calls: no allocation once the blocks have their size.
    std::vector<float> values_;
    std::vector<double> stamps_;
    std::vector<TriggerChanges::Change> changes_;
};

}  // namespace ondrix
