#pragma once

#include <cstdint>

namespace ondrix {

// Electrode offset (in millivolts, absolute) to its class 0 ... 4 by the
// thresholds OffsMv1 ... OffsMv4 of the program settings. Safe to call from
// the acquisition thread: the thresholds are single aligned words.
int OffsetClass(int offsetMv);

// Channel state (0 off, 1 ... 5 offset class + 1, anything else "on, no
// data") to its colour, 0x00BBGGRR.
uint32_t OffsetColor(int state);

}  // namespace ondrix
