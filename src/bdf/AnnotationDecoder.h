#pragma once

#include <cstdint>
#include <string>

namespace ondrix {

// What a record's annotation area says. For NEW records set and clr are read
// from the text; cnt texts carry no edges, so they stay 0 there.
struct AnnotationFields {
    std::string kind;   // "NEW", "cnt", "Trg" or whatever the area holds; at most 12 characters
    std::string onset;  // first onset as written, e.g. "+2.500"; at most 12 characters
    double number = 0;  // cnt: seconds since the NEW record; Trg: minus the pre-trigger time
    uint32_t status = 0;
    uint32_t set = 0;
    uint32_t clr = 0;
};

// Decodes the 192-byte annotation area of one record. Reads nothing outside
// the area and accepts any bytes.
AnnotationFields DecodeAnnotation(const uint8_t* area192);

// "%04X %04X %04X" of status, set and clr.
std::string AnnotationHexText(const AnnotationFields& fields);

}  // namespace ondrix
