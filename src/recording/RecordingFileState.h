#pragma once

#include <cstdint>

namespace ondrix {

// Values of ProgramSettings::RecordingFileState, read by the settings pages
// and the command table.
inline constexpr uint32_t kFileStateNone = 0;
inline constexpr uint32_t kFileStateEmpty = 0x40000000;  // open for writing, no record yet
inline constexpr uint32_t kFileStateRecords = 3;         // at least one record written
inline constexpr uint32_t kFileStateReading = 0x80000000;

}  // namespace ondrix
