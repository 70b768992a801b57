#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"

// Any 192 bytes of a record may be handed to the decoder; shorter inputs are
// padded with zeros.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> area(ondrix::kAnnotationBytes, 0);
    std::copy_n(data, std::min(size, area.size()), area.begin());
    const ondrix::AnnotationFields fields = ondrix::DecodeAnnotation(area.data());
    if (fields.kind.size() > 12 || fields.onset.size() > 12) __builtin_trap();
    if (fields.status > 0xFFFF || fields.set > 0xFFFF || fields.clr > 0xFFFF) __builtin_trap();
    if (ondrix::AnnotationHexText(fields).size() != 14) __builtin_trap();
    return 0;
}
