#include "bdf/AnnotationText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DecimalText.h"

namespace ondrix {

namespace {

constexpr char kTalSeparator = '\x14';

std::string Fixed3(double value) {
    return DecimalText::Fixed(value, 3);
}

// A TAL onset always carries its sign.
std::string Onset(double seconds) {
    const std::string digits = Fixed3(seconds);
    return digits.front() == '-' ? digits : "+" + digits;
}

std::string Hex4(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

void Store(uint8_t* area, const std::string& text) {
    std::memset(area, 0, kAnnotationBytes);
    // The texts are far shorter than the area; the last byte stays 0 regardless.
    std::memcpy(area, text.data(), std::min(text.size(), kAnnotationBytes - 1));
}

std::string Tal(const std::string& onset, const std::string& annotations) {
    return onset + kTalSeparator + annotations + std::string(1, '\0');
}

}  // namespace

void WriteNewAnnotation(uint8_t* area, double onset, uint32_t status, uint32_t set, uint32_t clr) {
    Store(area, Tal(Onset(onset), std::string("NEW") + kTalSeparator + " 0x" + Hex4(status) +
                                      "  set" + Hex4(set) + " clr" + Hex4(clr) + kTalSeparator));
}

void WriteCntAnnotation(uint8_t* area, double onset, double lastNewOnset, uint32_t status) {
    Store(area, Tal(Onset(onset), "cnt " + Fixed3(onset - lastNewOnset) + kTalSeparator + "0x" +
                                      Hex4(status) + kTalSeparator));
}

void WriteTrgAnnotation(uint8_t* area, double recordOnset, double triggerOnset, uint32_t status,
                        uint32_t set, uint32_t clr) {
    const std::string first = Tal(Onset(recordOnset), std::string("Trg") + kTalSeparator);
    const std::string second = Tal(Onset(triggerOnset), "0x" + Hex4(status) + " set" + Hex4(set) +
                                                            " clr" + Hex4(clr) + kTalSeparator);
    Store(area, first + second);
}

}  // namespace ondrix
