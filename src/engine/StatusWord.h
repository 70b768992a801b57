#pragma once

#include <cstdint>

namespace ondrix {

// Layout of one status sample as the recording side sees it: the 16 trigger
// inputs, a free-gate marker nibble, an event marker nibble and 0xF on top
// whenever a marker is present.
inline constexpr uint32_t kTriggerInputs = 0x0000FFFF;

inline constexpr uint32_t kPauseMarker = 0xF1000000;
inline constexpr uint32_t kResumeMarker = 0xF2000000;
inline constexpr uint32_t kTriggerMarker = 0xF4000000;
inline constexpr uint32_t kFreeGateOpenedMarker = 0xF0800000;
inline constexpr uint32_t kFreeGateClosedMarker = 0xF0400000;

// Values of the free-gate nibble (bits 20-23).
inline constexpr uint32_t kFreeGateOpened = 8;
inline constexpr uint32_t kFreeGateClosed = 4;

// Values of the event nibble (bits 24-27).
inline constexpr uint32_t kEventPause = 1;
inline constexpr uint32_t kEventResume = 2;
inline constexpr uint32_t kEventPauseAndResume = 3;
inline constexpr uint32_t kEventTrigger = 4;

constexpr uint32_t FreeGateMarker(uint32_t word) {
    return (word >> 20) & 0xF;
}
constexpr uint32_t EventMarker(uint32_t word) {
    return (word >> 24) & 0xF;
}

}  // namespace ondrix
