#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// An annotation put into the record from outside, after its own lists.
struct ExtraAnnotation {
    std::string onset;   // as written, e.g. "+2.5004883"
    double seconds = 0;  // the onset read as a number
    std::string text;    // as written
};

// The annotations after the record's own lists (its first list, and the
// second of a Trg record) in an annotation area of `size` bytes, in the order
// written. Reads nothing outside the area and accepts any bytes: a list
// without a readable onset or cut off by the end of the area is left out.
std::vector<ExtraAnnotation> DecodeExtraAnnotations(const uint8_t* area, std::size_t size);

// "%04X %04X %04X" of status, set and clr.
std::string AnnotationHexText(const AnnotationFields& fields);

}  // namespace ondrix
