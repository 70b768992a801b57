#pragma once

#include <cstddef>
#include <cstdint>

namespace ondrix {

// Size of the annotation signal at the start of every BDF+ data record.
inline constexpr std::size_t kAnnotationBytes = 192;

// Each writer clears the whole area first and then writes its time-stamped
// annotation lists. Onsets are in seconds; status, set and clr are written as
// their low 16 bits.

// First record of a stretch of recording.
void WriteNewAnnotation(uint8_t* area, double onset, uint32_t status, uint32_t set, uint32_t clr);

// A record continuing a stretch; it carries its distance from the stretch's
// NEW record.
void WriteCntAnnotation(uint8_t* area, double onset, double lastNewOnset, uint32_t status);

// A triggered record: the onset of its first (pre-trigger) sample, then the
// trigger's time with the trigger sample's inputs and edges.
void WriteTrgAnnotation(uint8_t* area, double recordOnset, double triggerOnset, uint32_t status,
                        uint32_t set, uint32_t clr);

}  // namespace ondrix
