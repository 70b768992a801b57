#pragma once

#include <cstdint>

namespace ondrix::lsl {

// Maps a sample index of the amplifier's own clock to the host's LSL clock,
// so that every sample is stamped with when it was acquired rather than when
// it was sent. Each cycle reports how many samples it has read so far and the
// host time it read them at; the mapping follows those points with an
// alpha-beta filter of the offset (smoothing the cycle's jitter) and its
// slope (the drift between the two clocks), each correction moving the
// samples to come by at most 0.05 ms, and anchoring afresh at the first
// point and after a step larger than `stepSeconds` (a pause, a clock jump).
// Stamps never go backwards.
//
// Threads: a plain value; one thread (the one that pushes the samples) calls
// everything.
class SampleClock {
  public:
    // `rate`: the samples per second of the indices; must be positive.
    explicit SampleClock(double rate, double stepSeconds = 0.5);

    // The cycle at host time `hostTime` has read samples [0, count).
    void Observe(int64_t count, double hostTime);

    // The acquisition time of sample `index` on the host clock; the first
    // call after an Observe may be anywhere, later ones are held to no less
    // than the stamp before. Zero before the first Observe.
    double Stamp(int64_t index);

    // The mapping without the monotonic hold, for inspection.
    double TimeOf(int64_t index) const;
    // Its inverse: the index of the sample nearest to host time `time`
    // (may be negative, or beyond the samples read); 0 before the first
    // Observe.
    int64_t IndexAt(double time) const;

    bool Anchored() const { return anchored_; }
    double Rate() const { return rate_; }

  private:
    void Anchor(int64_t count, double hostTime);

    double rate_;
    double step_;
    bool anchored_ = false;
    int64_t lastCount_ = 0;
    // Host time of sample 0 and its drift in seconds per second of samples.
    double offset_ = 0.0;
    double slope_ = 0.0;
    double lastStamp_ = 0.0;
    bool stamped_ = false;
};

}  // namespace ondrix::lsl
