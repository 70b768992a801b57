#pragma once

#include <cstdint>
#include <string>

namespace ondrix {

// Sample counter and clock of one recording: turns status sample indices into
// annotation onsets (whole milliseconds since the first recorded sample) and
// gives the wall-clock time of the first recorded sample for the file header.
class RecordingTimeBase {
  public:
    // A new recording: the counter restarts and the first sample is not fixed.
    // The wall-clock time of sample 0 is kept; the acquisition supplies it.
    void Reset(uint32_t statusRate);

    // Local file time (100 ns since 1601) of status sample 0; 0 = not known.
    void SetStartTime(int64_t fileTime) { startTime = fileTime; }
    int64_t StartTime() const { return startTime; }

    // Counts one more status sample and returns the new count n; the sample
    // being handled has index n - 1.
    int64_t Advance() { return ++count; }
    int64_t Count() const { return count; }

    // Fixes the index of the first sample of the file's first record.
    void FixFirst(int64_t index);
    bool FirstFixed() const { return firstFixed; }
    int64_t First() const { return first; }
    uint32_t Rate() const { return rate; }

    // Seconds (whole milliseconds) from the first recorded sample to sample
    // `index`; 0 until the first sample is fixed, the start time is known and
    // the rate is set.
    double Seconds(int64_t index) const;

    // 100-ns ticks from the first recorded sample to sample `index`, to the
    // tick below; 0 until the first sample is fixed and the rate is set.
    int64_t TicksFromFirst(int64_t index) const;

    // File time of the first recorded sample (start time alone while the rate is 0).
    int64_t FirstSampleFileTime() const;

    // "hh.mm.ss" of the first recorded sample, 24-hour local time.
    std::string FirstSampleTimeOfDay() const;

  private:
    int64_t Ticks(int64_t index) const;

    uint32_t rate = 0;
    int64_t startTime = 0;
    int64_t count = 0;
    int64_t first = 0;
    bool firstFixed = false;
};

}  // namespace ondrix
