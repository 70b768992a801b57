#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/SpeedMode.h"
#include "settings/ChannelStateMap.h"

namespace ondrix {

// A frame word per slot; slots reach 2 + 607 pins + 31 extras.
inline constexpr int kMaxSlots = kChannelPositions + 2;

// The acquisition cycle's bookkeeping. The driver handle lives in
// AmplifierDriver (Handle(), -1 = closed).
struct AcquisitionState {
    uint64_t receivedWords = 0;  // written by the driver since it was opened
    uint64_t consumedWords = 0;  // of complete frames handled since then
    uint32_t lastPointer = 0;    // ring word index last reported
    int32_t frameWords = -1;     // -1 = not yet looked up
    int32_t modeBits = 0;
    // The mode is told to the host at the first cycle whatever its bits: an
    // amplifier already in mode 0 matches the starting bits above.
    bool modeShown = false;
    SpeedMode speedMode = ModeFromStatus(0);
    int32_t pinChannels = ModeFromStatus(0).pinChannels;  // for the offset cells
    int32_t shownFlags = 0xFFFFFF;
    std::atomic<bool> running{false};
    int64_t firstSampleTime = 0;  // local file time of the first delivered sample
    int64_t runSamples = 0;       // data samples delivered since the run started
    std::atomic<bool> dataSeen{false};
    // Per frame word: the batch's offset sum, then its level 1 ... 5.
    std::array<int32_t, kMaxSlots> offsetSum{};
    std::atomic<uint32_t> timerId{0};  // 0 = no timer: a cycle returns at once

    // Channel layout.
    int32_t pinCount = 0;  // used counts last reported by the hardware panel
    int32_t extraCount = 0;
    int32_t activeChannels = 0;
    int32_t totalSamples = 0;
};

}  // namespace ondrix
