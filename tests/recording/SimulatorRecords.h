#pragma once

// Records of a recording rig checked against the simulated amplifier, sample
// by sample.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "recording/RecordingRig.h"

namespace ondrix::test {

inline constexpr int kMode = 4;  // 2048 Hz, 232 pin and 8 extra channels
inline constexpr int kCycle = 512;
inline const std::vector<int> kCells = {0, 5, 31, 200, 256, 263};

inline uint32_t Inputs(int64_t frame) {
    return ExpectedValue(1, frame) & 0xFFFFu;
}

// Checks one record's bytes, record k of its stretch, against the
// simulator: status position i from frame statusFrame(k, i), data position
// i from dataFrame(k, i).
inline void ExpectRecordFromSimulator(RecordingRig& rig, const uint8_t* bytes, int64_t k,
                                      const std::function<int64_t(int64_t, int)>& statusFrame,
                                      const std::function<int64_t(int64_t, int)>& dataFrame,
                                      const std::function<uint32_t(int64_t)>& marker = {}) {
    BdfFile& file = rig.file;
    for (int i = 0; i < file.StatusSamplesPerRecord(); ++i) {
        const int32_t got = Get24(bytes + (file.StatusOffset() + i) * 3);
        // Event markers do not fit in 24 bits; free-gate markers do.
        const int64_t f = statusFrame(k, i);
        ASSERT_EQ(static_cast<uint32_t>(got) & 0xFFFFFFu, Inputs(f) | (marker ? marker(f) : 0))
            << "record " << k << " status " << i;
    }
    const auto& channels = file.Channels();
    for (size_t c = 0; c < channels.size(); ++c) {
        const int wordSlot = rig.slots[c + 1];
        for (int i = 0; i < channels[c].samplesPerRecord; ++i) {
            const int32_t got = Get24(bytes + (channels[c].offset + i) * 3);
            ASSERT_EQ(got, ExpectedValue(wordSlot, dataFrame(k, i)))
                << "record " << k << " channel " << c << " sample " << i;
        }
    }
}

// Reads every record of the open file from record `from` on and checks
// each against the simulator.
inline void ExpectRecordsFromSimulator(RecordingRig& rig, int64_t from, int64_t count,
                                       const std::function<int64_t(int64_t, int)>& statusFrame,
                                       const std::function<int64_t(int64_t, int)>& dataFrame,
                                       const std::function<uint32_t(int64_t)>& marker = {}) {
    BdfFile& file = rig.file;
    ASSERT_EQ(file.RecordCount(), count);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.TotalSamples()) * 3);
    RecordSlot slot;
    slot.buffer = bytes.data();
    for (int64_t k = from; k < count; ++k) {
        ASSERT_TRUE(file.ReadRecord(k, slot));
        ExpectRecordFromSimulator(rig, bytes.data(), k, statusFrame, dataFrame, marker);
        if (testing::Test::HasFatalFailure()) return;
    }
}

inline std::vector<uint8_t> ReadRecord(BdfFile& file, int64_t k) {
    std::vector<uint8_t> bytes(static_cast<size_t>(file.TotalSamples()) * 3);
    RecordSlot slot;
    slot.buffer = bytes.data();
    EXPECT_TRUE(file.ReadRecord(k, slot));
    return bytes;
}

}  // namespace ondrix::test
