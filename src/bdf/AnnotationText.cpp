/*
 * Builds the text written into the annotation area of each BDF+ data record. Each writer assembles
 * one or two time-stamped lists from an onset, the separator byte and the list's texts, then Store
 * clears the 192-byte area and copies them in. The helpers for outside annotations make foreign
 * text fit a list, format tick onsets and find where the written lists end, so more lists can
 * follow them.
 */
#include "bdf/AnnotationText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DecimalText.h"

namespace ondrix {

namespace {

// Sits between the onset and the texts and closes each text in a list; the list itself ends with a
// 0 byte.
constexpr char kTalSeparator = '\x14';

std::string Fixed3(double value) {
    return DecimalText::Fixed(value, 3);
}

// A TAL onset always carries its sign.
std::string Onset(double seconds) {
    const std::string digits = Fixed3(seconds);
    // A digit string without a leading '-' gets a '+', so negative and positive onsets both carry
    // a sign.
    return digits.front() == '-' ? digits : "+" + digits;
}

std::string Hex4(uint32_t value) {
    char text[8];
    // Only the low 16 bits are printed, so four hex digits always suffice: 0x12345 prints as
    // "2345".
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

void Store(uint8_t* area, const std::string& text) {
    std::memset(area, 0, kAnnotationBytes);
    // The texts are far shorter than the area; the last byte stays 0 regardless.
    std::memcpy(area, text.data(), std::min(text.size(), kAnnotationBytes - 1));
}

std::string Tal(const std::string& onset, const std::string& annotations) {
    // The caller's texts already end in their own separators; only the onset's separator and the
    // closing 0 are added here.
    return onset + kTalSeparator + annotations + std::string(1, '\0');
}

}  // namespace

std::string SafeAnnotationText(std::string_view text, std::size_t limit) {
    std::size_t end = std::min(text.size(), limit);
    // A sequence whose lead byte is among the last three kept and that
    // would go on past the cut goes as a whole.
    if (end < text.size()) {
        // Walks back over at most three kept bytes, skipping continuation bytes (10xxxxxx), until
        // it meets a lead byte. For example, with "abc" followed by a 3-byte sequence and a limit
        // of 5, byte 4 is a continuation byte and byte 3 is a lead byte of length 3 > 2, so end
        // drops to 3.
        for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
            const auto u = static_cast<unsigned char>(text[end - back]);
            if ((u & 0xC0) == 0x80) continue;
            const std::size_t length = u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
            if (length > back) end -= back;
            break;
        }
    }
    std::string safe(text.substr(0, end));
    // The replacement runs after the cut, so a kept separator or 0 byte can't end the list early.
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return safe;
}

std::string OnsetOfTicks(int64_t ticks) {
    constexpr int64_t kTicksPerSecond = 10'000'000;
    const bool negative = ticks < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%07llu",
                  static_cast<unsigned long long>(magnitude % kTicksPerSecond));
    std::size_t digits = 7;
    while (digits > 3 && fraction[digits - 1] == '0') --digits;
    return (negative ? "-" : "+") + std::to_string(magnitude / kTicksPerSecond) + "." +
           std::string(fraction, digits);
}

std::string AnnotationList(std::string_view onset, std::string_view text) {
    std::string list(onset);
    list += kTalSeparator;
    list += text;
    list += kTalSeparator;
    list += '\0';
    return list;
}

std::size_t UsedAnnotationBytes(const uint8_t* area, std::size_t size) {
    std::size_t at = 0;
    // Steps list by list; each list runs to its 0 byte, which is counted. A 0 where a list would
    // start is padding and stops the walk: one 10-byte list followed by zeros gives 11. A list not
    // ended within size gives size.
    while (at < size && area[at] != 0) {
        while (at < size && area[at] != 0) ++at;
        if (at < size) ++at;  // the list's closing 0
    }
    return at;
}

void WriteNewAnnotation(uint8_t* area, double onset, uint32_t status, uint32_t set, uint32_t clr) {
    Store(area, Tal(Onset(onset), std::string("NEW") + kTalSeparator + " 0x" + Hex4(status) +
                                      "  set" + Hex4(set) + " clr" + Hex4(clr) + kTalSeparator));
}

void WriteCntAnnotation(uint8_t* area, double onset, double lastNewOnset, uint32_t status) {
    // The first text holds the distance from the stretch's NEW record: onset 12.5 with
    // lastNewOnset 10 gives "cnt 2.500".
    Store(area, Tal(Onset(onset), "cnt " + Fixed3(onset - lastNewOnset) + kTalSeparator + "0x" +
                                      Hex4(status) + kTalSeparator));
}

void WriteTrgAnnotation(uint8_t* area, double recordOnset, double triggerOnset, uint32_t status,
                        uint32_t set, uint32_t clr) {
    // Two lists: the record's onset with a bare "Trg", then the trigger's onset with the hex line.
    // Store keeps at most 191 bytes of the two.
    const std::string first = Tal(Onset(recordOnset), std::string("Trg") + kTalSeparator);
    const std::string second = Tal(Onset(triggerOnset), "0x" + Hex4(status) + " set" + Hex4(set) +
                                                            " clr" + Hex4(clr) + kTalSeparator);
    Store(area, first + second);
}

}  // namespace ondrix
