#pragma once

#include <cstdint>

namespace ondrix {

// One recorded data channel: where its samples sit in a data record and how
// a stored sample becomes microvolts. Recording and reading fill the same type.
struct RecordChannel {
    static constexpr int16_t kData = 1;

    int16_t kind = kData;
    int16_t channelIndex = 0;  // 0-255 electrodes A1-H32, 256 and above EXG1, EXG2, ...
    int32_t recordMs = 0;      // set by the reader
    int32_t samplesPerRecord = 0;
    int32_t preTriggerSamples = 0;
    int32_t offset = 0;         // first sample of the channel in a record, in samples
    int32_t displayOffset = 0;  // uV = displayGain * (sample + displayOffset) / 32
    double displayGain = 1.0;
};

}  // namespace ondrix
