/*
 * Tests decoding of a record's annotation area. DecodeAnnotation must yield the record's own
 * fields, and DecodeExtraAnnotations any later annotation lists. Writer output must decode back,
 * and RoundDecimal must send halves to the even neighbour. Areas are spelled as text and built on
 * the heap at their exact size, so reads beyond them can be detected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "bdf/DecimalRounding.h"
#include "platform/DecimalText.h"
#include "recording/RecordingTimeBase.h"

namespace ondrix {
namespace {

// '|' stands for 0x14 and '~' for 0x00; the rest of the 192 bytes is zero.
// Exactly 192 bytes on the heap, so reading past the area is caught.
std::vector<uint8_t> Area(const std::string& spelled) {
    // Spelled text longer than the area is cut at kAnnotationBytes, never written past it.
    std::vector<uint8_t> area(kAnnotationBytes, 0);
    for (size_t i = 0; i < spelled.size() && i < area.size(); ++i) {
        const char c = spelled[i];
        area[i] = c == '|' ? 0x14 : c == '~' ? 0x00 : static_cast<uint8_t>(c);
    }
    return area;
}

// One table row: a name for the failure trace, the spelled area and the fields it must decode to.
struct DecodeCase {
    const char* name;
    std::string area;
    AnnotationFields expected;
};

TEST(AnnotationDecoder, EachKind) {
    // A missing or unreadable cnt number decodes as 0. Trg's number is its onset minus the second
    // list's onset (5.001 − 5.200 = −0.199); without that list status, set and clr are 0. Tokens
    // are cut to 12 characters, and an unknown kind keeps its word and status.
    const std::vector<DecodeCase> cases = {
        {"NEW", "+1.000|NEW| 0x1234  set0001 clr0008|~", {"NEW", "+1.000", 0, 0x1234, 1, 8}},
        {"cnt", "+2.500|cnt 1.500|0x00FF|~", {"cnt", "+2.500", 1.5, 0x00FF, 0, 0}},
        {"cnt without a number", "+2.500|cnt|0x0002|~", {"cnt", "+2.500", 0, 2, 0, 0}},
        {"cnt with an unreadable number", "+2.500|cnt x1|0x0002|~", {"cnt", "+2.500", 0, 2, 0, 0}},
        {"Trg", "+5.001|Trg|~+5.200|0x0003 set0001 clr0008|~", {"Trg", "+5.001", -0.199, 3, 1, 8}},
        {"Trg without pre-trigger data",
         "+5.200|Trg|~+5.200|0x0003 set0001 clr0000|~",
         {"Trg", "+5.200", 0, 3, 1, 0}},
        {"Trg with a negative onset",
         "-0.154|Trg|~+0.045|0x0001 set0001 clr0000|~",
         {"Trg", "-0.154", -0.199, 1, 1, 0}},
        {"Trg without its second TAL", "+5.001|Trg|~", {"Trg", "+5.001", 0, 0, 0, 0}},
        {"zero bytes", "", {"", "", 0, 0, 0, 0}},
        {"long tokens are cut to 12",
         "+1234567890.123|NEWLYWRITTEN!| 0x0001|~",
         {"NEWLYWRITTEN", "+1234567890.", 0, 1, 0, 0}},
        {"unknown kind still has its word",
         "+1.000|note|0x00A0|~",
         {"note", "+1.000", 0, 0xA0, 0, 0}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> area = Area(c.area);
        // Only a pointer is passed, so the decoder has to keep within the area's fixed size by
        // itself.
        const AnnotationFields fields = DecodeAnnotation(area.data());
        EXPECT_EQ(fields.kind, c.expected.kind);
        EXPECT_EQ(fields.onset, c.expected.onset);
        EXPECT_DOUBLE_EQ(fields.number, c.expected.number);
        EXPECT_EQ(fields.status, c.expected.status);
        EXPECT_EQ(fields.set, c.expected.set);
        EXPECT_EQ(fields.clr, c.expected.clr);
    }
}

TEST(AnnotationDecoder, FieldsRunningToTheEndOfTheArea) {
    // No separator anywhere: one field of 192 bytes.
    std::vector<uint8_t> area(kAnnotationBytes, 'A');
    AnnotationFields fields = DecodeAnnotation(area.data());
    // The single field becomes the onset, cut to 12 characters like every token; with no separator
    // no kind follows.
    EXPECT_EQ(fields.onset, "AAAAAAAAAAAA");
    EXPECT_EQ(fields.kind, "");

    // The kind's field is cut by the end of the area; there is nothing after it.
    const std::string tail = "+9.000|Trg +1";
    area.assign(kAnnotationBytes, ' ');
    std::vector<uint8_t> spelled = Area(tail);
    // Copies the spelled bytes to the last 13 of the area, after 179 spaces; the expected onset
    // contains none of those spaces.
    std::copy(spelled.begin(), spelled.begin() + tail.size(), area.end() - tail.size());
    fields = DecodeAnnotation(area.data());
    EXPECT_EQ(fields.onset, "+9.000");
    EXPECT_EQ(fields.kind, "Trg");
    EXPECT_EQ(fields.number, 0);
    EXPECT_EQ(fields.status, 0u);
}

// Status, set and clr print as four upper-case hex digits each, joined by single spaces; a default
// AnnotationFields prints all zeros.
TEST(AnnotationDecoder, HexText) {
    EXPECT_EQ(AnnotationHexText({"Trg", "+5.001", -0.199, 0xABCD, 0x0001, 0x0008}),
              "ABCD 0001 0008");
    EXPECT_EQ(AnnotationHexText({}), "0000 0000 0000");
}

// Triggered records with 200 ms of pre-trigger data at 2048 Hz (409 status
// samples), written and read back as the recording and the review do.
TEST(AnnotationDecoder, PreTriggerTimeInWholeMilliseconds) {
    struct Case {
        int64_t n;  // the counter at the trigger sample
        int64_t preTrigger;
        double number;
    };
    // With sample 0 at time 0, the expected numbers match both stamps cut down to whole
    // milliseconds. At n = 10'000 they are 4.683 and 4.882 s (9591/2048 and 10000/2048), 0.199
    // apart; at 10'001 they are 4.683 and 4.883, 0.200 apart. No pre-trigger data gives 0.
    const std::vector<Case> cases = {
        {409, 409, -0.199},  // the first record starts at the first recorded sample
        {410, 409, -0.2},    // one sample later a millisecond boundary falls inside
        {10'000, 409, -0.199}, {10'001, 409, -0.2}, {10'001, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        RecordingTimeBase time;
        time.SetStartTime(133'520'000'000'000'000);
        time.Reset(2048);
        time.FixFirst(0);
        std::vector<uint8_t> area(kAnnotationBytes);
        WriteTrgAnnotation(area.data(), time.Seconds(c.n - c.preTrigger), time.Seconds(c.n), 0x0005,
                           0x0001, 0x0002);
        const AnnotationFields fields = DecodeAnnotation(area.data());
        EXPECT_EQ(fields.kind, "Trg");
        EXPECT_DOUBLE_EQ(fields.number, c.number);
        EXPECT_EQ(AnnotationHexText(fields), "0005 0001 0002");
    }
}

TEST(AnnotationDecoder, ReadsBackWhatTheWritersWrite) {
    std::vector<uint8_t> area(kAnnotationBytes);
    WriteNewAnnotation(area.data(), 1.0, 0x0009, 0x0009, 0x0000);
    AnnotationFields fields = DecodeAnnotation(area.data());
    EXPECT_EQ(fields.kind, "NEW");
    EXPECT_EQ(AnnotationHexText(fields), "0009 0009 0000");

    // A cnt at 3.0 after a NEW at 1.0 decodes its number as the 2.0 s distance; set and clr read
    // as zero.
    WriteCntAnnotation(area.data(), 3.0, 1.0, 0x0009);
    fields = DecodeAnnotation(area.data());
    EXPECT_EQ(fields.onset, "+3.000");
    EXPECT_DOUBLE_EQ(fields.number, 2.0);
    EXPECT_EQ(AnnotationHexText(fields), "0009 0000 0000");
}

// An area of exactly `size` bytes on the heap, spelled as Area() spells it.
std::vector<uint8_t> SizedArea(const std::string& spelled, size_t size) {
    // Same spelling as Area(), but a size of 0 or below the spelled length cuts the text.
    std::vector<uint8_t> area(size, 0);
    for (size_t i = 0; i < spelled.size() && i < area.size(); ++i) {
        const char c = spelled[i];
        area[i] = c == '|' ? 0x14 : c == '~' ? 0x00 : static_cast<uint8_t>(c);
    }
    return area;
}

struct ExtraCase {
    const char* name;
    std::string area;
    std::vector<std::pair<std::string, std::string>> expected;  // onset, text
};

// The record's own lists are left to DecodeAnnotation; every list after
// them gives its annotations.
TEST(AnnotationDecoder, AnnotationsAfterTheRecordsOwnLists) {
    // Each list is an onset, then texts each closed by 0x14, then a zero byte. Every non-empty
    // text gives one annotation with the list's onset, and a duration after 0x15 is dropped from
    // the onset. A list whose onset is no number, or that has no separator, is skipped, but later
    // lists still count. An empty list (padding) ends the scan, and text bytes pass unchanged.
    const std::vector<ExtraCase> cases = {
        {"none", "+1.000|NEW| 0x0001  set0001 clr0000|~", {}},
        {"after NEW",
         "+1.000|NEW| 0x0001  set0001 clr0000|~+1.25|block 3|~+1.9993|end|~",
         {{"+1.25", "block 3"}, {"+1.9993", "end"}}},
        {"after cnt", "+2.000|cnt 1.000|0x0000|~-0.5|early|~", {{"-0.5", "early"}}},
        {"after both lists of Trg",
         "+5.001|Trg|~+5.200|0x0003 set0001 clr0008|~+5.3|stim|~",
         {{"+5.3", "stim"}}},
        {"a list of two annotations", "+1.000|NEW|~+1.5|a|b|~", {{"+1.5", "a"}, {"+1.5", "b"}}},
        {"a duration is left out of the onset",
         "+1.000|NEW|~+1.5\x15"
         "2|a|~",
         {{"+1.5", "a"}}},
        {"empty annotations give nothing", "+1.000|NEW|~+1.5||~", {}},
        {"an onset that is no number", "+1.000|NEW|~x1.5|a|~+2|b|~", {{"+2", "b"}}},
        {"a list without a separator", "+1.000|NEW|~+1.5~+2|b|~", {{"+2", "b"}}},
        {"padding ends the lists", "+1.000|NEW|~~+2|b|~", {}},
        {"bytes of any value in the text",
         "+1.000|NEW|~+2|\x01\xFF\x7F|~",
         {{"+2", "\x01\xFF\x7F"}}},
    };
    for (const ExtraCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra decoder takes the size, here 1152 (6 × 192), instead of assuming one record's
        // area.
        const std::vector<uint8_t> area = SizedArea(c.area, 1152);
        const std::vector<ExtraAnnotation> found = DecodeExtraAnnotations(area.data(), area.size());
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].onset, c.expected[i].first);
            // seconds must equal the onset text read as a decimal, e.g. "+1.9993" gives 1.9993.
            EXPECT_DOUBLE_EQ(found[i].seconds, *DecimalText::Read(c.expected[i].first));
            EXPECT_EQ(found[i].text, c.expected[i].second);
        }
    }
}

// A list cut off by the end of the area is left out; nothing past the area
// is read (the area is exactly its size on the heap).
TEST(AnnotationDecoder, ListsCutByTheEndOfTheArea) {
    const std::string own = "+1.000|NEW|~+1.5|whole|~";
    // own is 24 bytes. Sizes 0, 5 and 23 leave its extra list unclosed, so nothing is found. 24
    // holds it exactly, and 28 cuts "+1.7|cut|~" right after its onset, so only "whole" is found.
    for (size_t size : {size_t{0}, size_t{5}, own.size() - 1, own.size(), own.size() + 4}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> area = SizedArea(own + "+1.7|cut|~", size);
        const std::vector<ExtraAnnotation> found = DecodeExtraAnnotations(area.data(), area.size());
        EXPECT_EQ(found.size(), size >= own.size() ? 1u : 0u);
    }
    // 300 bytes without any zero byte never close the record's own list, so nothing is found; a
    // null area also gives an empty result.
    const std::vector<uint8_t> noZero(300, 'A');
    EXPECT_TRUE(DecodeExtraAnnotations(noZero.data(), noZero.size()).empty());
    EXPECT_TRUE(DecodeExtraAnnotations(nullptr, 100).empty());
}

// What the writers write, an annotation added after it, read back.
TEST(AnnotationDecoder, ReadsBackAnAddedAnnotation) {
    std::vector<uint8_t> area(kAnnotationBytes, 0);
    WriteCntAnnotation(area.data(), 3.0, 1.0, 0x0009);
    // OnsetOfTicks counts 100 ns ticks: 30'004'882 is 3.0004882 s, about one 2048 Hz sample after
    // the 3.000 s onset; the embedded 0x14 must become a space.
    const std::string list =
        AnnotationList(OnsetOfTicks(30'004'882), SafeAnnotationText("tone\x14on"));
    // The new list goes where the written lists end and the padding starts, not at a fixed offset.
    const size_t used = UsedAnnotationBytes(area.data(), area.size());
    std::copy(list.begin(), list.end(), area.begin() + static_cast<std::ptrdiff_t>(used));
    EXPECT_EQ(DecodeAnnotation(area.data()).onset, "+3.000");
    const std::vector<ExtraAnnotation> found = DecodeExtraAnnotations(area.data(), area.size());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].onset, "+3.0004882");
    EXPECT_EQ(found[0].text, "tone on");
}

struct RoundCase {
    double value;
    int places;
    double expected;
};

TEST(DecimalRounding, HalvesGoToTheEvenNeighbour) {
    // Ties go to the even digit: 2.5 → 2, 3.5 → 4, 0.0625 → 0.062 and 0.1875 → 0.188 at three
    // places. −2 places gives the same 2.0 as 0 places. 5.2 − 5.001 is not exactly 0.199 in
    // binary, yet still gives 0.199. 1e300 comes back unchanged.
    const std::vector<RoundCase> cases = {
        {2.5, 0, 2.0},           {3.5, 0, 4.0},        {-2.5, 0, -2.0},         {-3.5, 0, -4.0},
        {2.6, 0, 3.0},           {2.5, -2, 2.0},       {1500.0 / 1000, 0, 2.0}, {0.0625, 3, 0.062},
        {0.1875, 3, 0.188},      {-0.0625, 3, -0.062}, {1.23456, 3, 1.235},     {0.199, 3, 0.199},
        {5.2 - 5.001, 3, 0.199}, {1e300, 3, 1e300},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.places);
        EXPECT_DOUBLE_EQ(RoundDecimal(c.value, c.places), c.expected);
    }
    // NaN stays NaN and infinity stays infinity.
    EXPECT_TRUE(std::isnan(RoundDecimal(std::nan(""), 3)));
    EXPECT_EQ(RoundDecimal(INFINITY, 3), INFINITY);
}

}  // namespace
}  // namespace ondrix
