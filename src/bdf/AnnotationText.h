#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrix {

// Size of the annotation signal at the start of every BDF+ data record.
inline constexpr std::size_t kAnnotationBytes = 192;

// Annotation samples per record of a file that takes annotations from
// outside: 1152 bytes, of which the record's own lists use at most the first
// 192; the other 960 hold twelve annotations of 60 characters (about 80
// bytes a list with an onset to 100 ns).
inline constexpr int kExtendedAnnotationSamples = 384;

// Longest annotation text from outside, in bytes.
inline constexpr std::size_t kMaxAnnotationText = 200;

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

// Text from outside made fit for an annotation list: every byte below 0x20
// and DEL (the list's separators among them) becomes a space, and the text
// is cut to `limit` bytes without splitting a UTF-8 sequence. Bytes that are
// not UTF-8 pass as they are; the readers accept any bytes.
std::string SafeAnnotationText(std::string_view text, std::size_t limit = kMaxAnnotationText);

// An onset of `ticks` 100-ns units, with its sign: at least three decimals,
// more only where the time needs them ("+1.500", "+0.0004883").
std::string OnsetOfTicks(int64_t ticks);

// One list of one annotation: onset, then the text, then the end of the list.
std::string AnnotationList(std::string_view onset, std::string_view text);

// Bytes of `area` (of `size` bytes) the lists written into it take: the
// padding begins there.
std::size_t UsedAnnotationBytes(const uint8_t* area, std::size_t size);

}  // namespace ondrix
