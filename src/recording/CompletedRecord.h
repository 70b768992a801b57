#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ondrix {

// A record as it was completed, laid out as a BDF data record; never
// changed once made, so the writer, the frame and the views may share it
// while it waits for the disk and after.
struct CompletedRecord {
    std::vector<uint8_t> bytes;  // total samples * 3
    uint8_t annotated = 0;       // starts with a BDF+ annotation area
    int32_t triggered = 0;       // 1 triggered record, 0 a record of a stretch
};

using SharedRecord = std::shared_ptr<const CompletedRecord>;

}  // namespace ondrix
