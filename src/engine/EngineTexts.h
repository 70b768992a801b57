/*
 * Fixed operator texts of the engine: driver, cord, synch, mode, memory and ring overrun errors,
 * and the status channel's label.
 */
#pragma once

namespace ondrix {

// Operator-visible texts of the acquisition engine.
inline constexpr const char* kTextNoDrivers = "No drivers";
inline constexpr const char* kTextNoCordOrPower = "No cord or power";
inline constexpr const char* kTextSynchLost = "Synch lost";
inline constexpr const char* kTextModeChanged = "Mode changed";
inline constexpr const char* kTextNoMemoryForBuffer = "No memory for channel buffer";
inline constexpr const char* kTextRingOverrun =
    "Acquisition was held up too long: samples were overwritten before they were read";
inline constexpr const char* kTextStatusLabel = "TRIG";

}  // namespace ondrix
