#pragma once

#include <cstdint>
#include <vector>

namespace ondrix {

// One record buffer laid out as a BDF data record. A completed record is
// copied out to the writer; its slot stays done until the next batch, or the
// end of a stretch, frees it for another record.
struct RecordSlot {
    static constexpr uint8_t kFree = 0;
    static constexpr uint8_t kFilling = 1;
    static constexpr uint8_t kDone = 2;

    uint8_t state = kFree;
    int32_t recordNumber = -1;      // position in the file, -1 when not written
    uint8_t annotated = 0;          // the record starts with a BDF+ annotation area
    int32_t triggered = 0;          // 1 triggered record, 0 a record of a stretch
    uint8_t* buffer = nullptr;      // total samples * 3 bytes
    std::vector<int32_t> counters;  // samples stored per channel-list entry
};

}  // namespace ondrix
