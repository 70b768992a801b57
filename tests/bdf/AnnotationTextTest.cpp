#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

struct SafeTextCase {
    const char* name;
    std::string text;
    size_t limit;
    std::string expected;
};

// Nothing that ends a field or a list survives, and a cut never splits a
// UTF-8 character.
TEST(AnnotationText, TextFromOutsideIsMadeSafe) {
    const std::string euro = "\xE2\x82\xAC";      // three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
    const std::vector<SafeTextCase> cases = {
        {"plain text stays", "block 3 start", 200, "block 3 start"},
        {"list separators",
         std::string("a\x14"
                     "b\x15"
                     "c"),
         200, "a b c"},
        {"a zero byte", std::string("a\0b", 3), 200, "a b"},
        {"other control characters", "tab\there\nline\r\x1B[0m\x7F", 200, "tab here line  [0m "},
        {"UTF-8 passes", "Blick " + euro + clef, 200, "Blick " + euro + clef},
        {"cut before a character that does not fit", "ab" + euro, 4, "ab"},
        {"cut after a character that fits", "ab" + euro + "c", 5, "ab" + euro},
        {"cut inside a four-byte character", "a" + clef, 4, "a"},
        {"invalid UTF-8 is kept as bytes", "\xFF\xFE\x80\x80\x80\x80x", 5, "\xFF\xFE\x80\x80\x80"},
        {"a two-byte character at the cut goes", "abc\xC3\xA9", 4, "abc"},
        {"empty", "", 200, ""},
        {"ten kilobytes", std::string(10'000, 'x'), kMaxAnnotationText,
         std::string(kMaxAnnotationText, 'x')},
    };
    for (const SafeTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeAnnotationText(c.text, c.limit), c.expected);
    }
}

TEST(AnnotationText, OnsetsOfTicks) {
    const struct {
        int64_t ticks;
        const char* expected;
    } cases[] = {
        {0, "+0.000"},
        {15'000'000, "+1.500"},
        {4'882, "+0.0004882"},  // one sample at 2048 Hz
        {10'000, "+0.001"},
        {10'001, "+0.0010001"},
        {-1'540'000, "-0.154"},
        {-1, "-0.0000001"},
        {864'000'000'000'123, "+86400000.0000123"},
    };
    for (const auto& c : cases) EXPECT_EQ(OnsetOfTicks(c.ticks), c.expected) << c.ticks;
}

// The lists written into an area end where the padding starts.
TEST(AnnotationText, UsedBytesEndAtThePadding) {
    std::vector<uint8_t> area(kAnnotationBytes, 0xAA);
    WriteTrgAnnotation(area.data(), 5.001, 5.2, 3, 1, 8);
    const std::string own = "+5.001|Trg|~+5.200|0x0003 set0001 clr0008|~";
    EXPECT_EQ(UsedAnnotationBytes(area.data(), area.size()), own.size());
    const std::string list = AnnotationList("+5.1", "go");
    EXPECT_EQ(list, std::string("+5.1\x14go\x14\0", 9));
    std::copy(list.begin(), list.end(), area.begin() + static_cast<std::ptrdiff_t>(own.size()));
    EXPECT_EQ(UsedAnnotationBytes(area.data(), area.size()), own.size() + list.size());
    // Lists running to the end of the area use all of it.
    const std::vector<uint8_t> full(16, 'x');
    EXPECT_EQ(UsedAnnotationBytes(full.data(), full.size()), full.size());
    EXPECT_EQ(UsedAnnotationBytes(full.data(), 0), 0u);
}

}  // namespace
}  // namespace ondrix
