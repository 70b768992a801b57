#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ondrix {

class ReviewFile;

// One row of a BIDS events table.
struct BidsEvent {
    double onset = 0;     // seconds from the file's first sample
    double duration = 0;  // seconds
    int64_t sample = 0;   // index into the stored data, at the data rate
    int64_t value = -1;   // the 16 trigger inputs after the change; -1 for a record start
    std::string trialType;
};

// What the events of a file say about how it was recorded.
enum class BidsRecordingType { Continuous, Discontinuous, Epoched };

struct BidsEventList {
    std::vector<BidsEvent> events;
    BidsRecordingType type = BidsRecordingType::Continuous;
    std::string error;  // set when a record could not be read
};

// Reads every record of a file open for review and lists the changes of the
// trigger inputs (low 16 bits of the status signal), every annotation put in
// from outside (its text as the trial type) and, for a gated or triggered
// BDF+ file, the start of each record with its kind. Record starts
// are taken from the annotation onsets there; a plain file and a continuous
// BDF+ file count samples from the first. The first sample is compared with
// all inputs low, so inputs already high at the start make a row.
class BidsEvents {
  public:
    static BidsEventList Collect(const ReviewFile& file);

    // Seconds as the shortest decimal text that reads back exactly.
    static std::string SecondsText(double seconds);
};

}  // namespace ondrix
