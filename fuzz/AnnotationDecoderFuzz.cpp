#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"

namespace {

bool HasByte(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

}  // namespace

// Any 192 bytes of a record may be handed to the decoder; shorter inputs are
// padded with zeros. The whole input, of any size, is also an annotation area
// of that size (exactly that size on the heap, so a read past it is caught),
// and a text from outside made safe and written after a record's own list
// reads back as written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> area(ondrix::kAnnotationBytes, 0);
    std::copy_n(data, std::min(size, area.size()), area.begin());
    const ondrix::AnnotationFields fields = ondrix::DecodeAnnotation(area.data());
    if (fields.kind.size() > 12 || fields.onset.size() > 12) __builtin_trap();
    if (fields.status > 0xFFFF || fields.set > 0xFFFF || fields.clr > 0xFFFF) __builtin_trap();
    if (ondrix::AnnotationHexText(fields).size() != 14) __builtin_trap();

    const std::vector<uint8_t> whole(data, data + size);
    size_t texts = 0;
    for (const ondrix::ExtraAnnotation& extra :
         ondrix::DecodeExtraAnnotations(whole.data(), size)) {
        if (extra.text.empty() || HasByte(extra.text, '\x14') || HasByte(extra.text, '\0'))
            __builtin_trap();
        if (HasByte(extra.onset, '\x14') || HasByte(extra.onset, '\x15') ||
            HasByte(extra.onset, '\0'))
            __builtin_trap();
        texts += extra.text.size();
    }
    if (texts > size) __builtin_trap();

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t limit = size % 256;
    const std::string safe = ondrix::SafeAnnotationText(input, limit);
    if (safe.size() > limit || safe.size() + 3 < std::min(limit, size)) __builtin_trap();
    for (const char c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) __builtin_trap();
    }
    std::vector<uint8_t> record(1152, 0);
    ondrix::WriteCntAnnotation(record.data(), 1.0, 0.0, 0x0001);
    const std::string list = ondrix::AnnotationList(ondrix::OnsetOfTicks(12'345), safe);
    const size_t used = ondrix::UsedAnnotationBytes(record.data(), record.size());
    std::copy(list.begin(), list.end(), record.begin() + static_cast<std::ptrdiff_t>(used));
    const std::vector<ondrix::ExtraAnnotation> back =
        ondrix::DecodeExtraAnnotations(record.data(), record.size());
    if (back.size() != (safe.empty() ? 0u : 1u)) __builtin_trap();
    if (!back.empty() && (back[0].text != safe || back[0].onset != "+0.0012345")) __builtin_trap();
    return 0;
}
