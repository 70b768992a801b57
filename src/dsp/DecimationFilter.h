#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ondrix {

// Low-pass FIR and decimation of the acquired channels, run sample by sample
// by the acquisition cycle under the data lock. Data channels are filtered
// and keep every factor-th value; the status channel is either delayed by
// half the filter length at full rate, or decimated keeping every bit change.
//
// Per cycle: for each list entry BeginChannel, Feed each new sample in frame
// order, and after the last entry EndCycle. Every entry must receive the same
// number of samples in a cycle, because all share one ring position and phase.
class DecimationFilter {
  public:
    // Rebuilds taps and histories for a data factor above 1 (else the filter
    // is absent and Feed passes values through). listEntries is the channel
    // list size, status entry included.
    void Design(int dataFactor, int statusFactor, int listEntries);
    // Drops taps and histories; position, phase and the status state stay.
    void Free();

    // Throws std::out_of_range for an entry the design has no history for.
    void BeginChannel(int listIndex, bool statusChannel);
    // Returns true when a value is produced into out.
    bool Feed(int32_t value, int32_t& out);
    void EndCycle();

    bool Active() const { return !taps.empty(); }
    int Factor() const { return factor; }
    int Length() const { return length; }
    int Half() const { return half; }
    std::span<const double> Taps() const { return taps; }
    int Position() const { return position; }
    int Phase() const { return phase; }
    bool DecimateStatus() const { return decimateStatus; }
    // The last decimated status value, kept for the whole process.
    static uint32_t LastStatus() { return lastStatus; }

  private:
    int32_t DotProduct() const;
    int32_t StatusBlock(int centre);

    int factor = 1;
    int length = 0;
    int half = 0;
    std::vector<double> taps;
    std::vector<int32_t> histories;  // one ring of length values per list entry
    int entries = 0;
    int position = 0;
    int phase = 0;
    bool seed = false;
    bool decimateStatus = false;

    // Working state of the channel being fed in the current cycle.
    int32_t* ring = nullptr;
    bool workStatus = false;
    bool workDecimated = false;
    bool workSeed = false;
    int workPosition = 0;
    int workPhase = -1;
    // What the cycle saves at its end.
    bool cycleFed = false;
    bool cycleFedDecimated = false;
    int cyclePosition = 0;
    int cyclePhase = 0;

    // The decimated status is a running XOR against this value. It belongs to
    // the process rather than to a run, so a stop/go or a redesign compares
    // the first block of the new run with what the last run delivered.
    static inline uint32_t lastStatus = 0;
};

}  // namespace ondrix
