#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bdf/AnnotationText.h"

namespace ondrix {
namespace {

// Expected areas are spelled with '|' for the separator byte 0x14 and '~' for
// the closing 0x00 of a TAL; everything after the text must be zero.
std::vector<uint8_t> Area(const std::string& spelled) {
    std::vector<uint8_t> area(kAnnotationBytes, 0);
    for (size_t i = 0; i < spelled.size(); ++i) {
        const char c = spelled[i];
        area[i] = c == '|' ? 0x14 : c == '~' ? 0x00 : static_cast<uint8_t>(c);
    }
    return area;
}

struct TextCase {
    const char* name;
    std::function<void(uint8_t*)> write;
    std::string expected;
};

TEST(AnnotationText, ByteForByte) {
    const std::vector<TextCase> cases = {
        {"NEW has two spaces before set",
         [](uint8_t* a) { WriteNewAnnotation(a, 0.0, 0x1234, 0x0001, 0x0008); },
         "+0.000|NEW| 0x1234  set0001 clr0008|~"},
        {"NEW prints only the 16 inputs",
         [](uint8_t* a) { WriteNewAnnotation(a, 12.345, 0xF280ABCD, 0x1000A, 0xF0000); },
         "+12.345|NEW| 0xABCD  set000A clr0000|~"},
        {"cnt after a NEW at 1.000", [](uint8_t* a) { WriteCntAnnotation(a, 2.5, 1.0, 0x00FF); },
         "+2.500|cnt 1.500|0x00FF|~"},
        // Hours into a recording the distance must still be exact to the
        // millisecond (single precision would give 1.001 here).
        {"cnt late in a long recording",
         [](uint8_t* a) { WriteCntAnnotation(a, 20001.001, 20000.001, 0x0000); },
         "+20001.001|cnt 1.000|0x0000|~"},
        {"Trg has one space before set",
         [](uint8_t* a) { WriteTrgAnnotation(a, 5.001, 5.2, 0xF4000003, 0x0001, 0x0008); },
         "+5.001|Trg|~+5.200|0x0003 set0001 clr0008|~"},
        // Pre-trigger data reaching back before the first recorded sample.
        {"Trg with a negative onset",
         [](uint8_t* a) { WriteTrgAnnotation(a, -0.154, 0.045, 0x0001, 0x0001, 0x0000); },
         "-0.154|Trg|~+0.045|0x0001 set0001 clr0000|~"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> area(kAnnotationBytes, 0xAA);  // old record content
        c.write(area.data());
        EXPECT_EQ(area, Area(c.expected));
    }
}

}  // namespace
}  // namespace ondrix
