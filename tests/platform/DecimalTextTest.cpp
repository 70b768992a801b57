#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/DecimalText.h"
#include "support/CommaLocale.h"

namespace ondrix {
namespace {

std::string Printf(const char* format, int precision, double value) {
    char text[512];
    std::snprintf(text, sizeof text, format, precision, value);
    return text;
}

const double kValues[] = {0.5,  1.5,        0.29, 0.0625, 2.5, -0.0005, 60,    12.35,
                          1e-7, 123456.789, 1e21, -0.0,   0.1, 2.675,   1e300, 0};

// Same text as printf writes in the "C" locale the process starts in, ties and
// huge values included.
TEST(DecimalTextTest, WritesWhatPrintfWritesInTheCLocale) {
    for (const double v : kValues) {
        for (const int precision : {0, 1, 3, 15}) {
            SCOPED_TRACE(testing::Message() << v << " precision " << precision);
            EXPECT_EQ(DecimalText::Fixed(v, precision), Printf("%.*f", precision, v));
            if (precision > 0) {
                EXPECT_EQ(DecimalText::General(v, precision), Printf("%.*g", precision, v));
            }
        }
    }
    EXPECT_EQ(DecimalText::Fixed(2.25, 1, 8), "     2.2");
    EXPECT_EQ(DecimalText::Fixed(123456.5, 1, 4), "123456.5");  // wider than asked
}

TEST(DecimalTextTest, ReadsOneNumberWithAPoint) {
    const struct {
        const char* text;
        std::optional<double> whole;  // Read
        std::optional<double> leading;
        std::size_t used;
    } cases[] = {
        {"12.5", 12.5, 12.5, 4},
        {"-.5", -0.5, -0.5, 3},
        {"+3", 3, 3, 2},
        {"1e3", 1000, 1000, 3},
        {"5.", 5, 5, 2},
        {"12,5", std::nullopt, 12, 2},  // a comma ends the number
        {"0.500   ", std::nullopt, 0.5, 5},
        {" 1", std::nullopt, std::nullopt, 0},  // callers skip their blanks
        {"", std::nullopt, std::nullopt, 0},
        {".", std::nullopt, std::nullopt, 0},
        {"+-1", std::nullopt, std::nullopt, 0},
        {"inf", std::nullopt, std::nullopt, 0},
        {"nan", std::nullopt, std::nullopt, 0},
        {"0x10", std::nullopt, 0, 1},
        {"1e400", std::nullopt, std::nullopt, 0},
        {"abc", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalText::Read(c.text), c.whole);
        std::size_t used = 0;
        EXPECT_EQ(DecimalText::ReadLeading(c.text, &used), c.leading);
        if (c.leading) {
            EXPECT_EQ(used, c.used);
        }
    }
}

class DecimalTextCommaTest : public test::CommaLocaleTest {};

// Where printf and strtod have gone over to the comma, these keep the point.
TEST_F(DecimalTextCommaTest, IgnoresTheProcessLocale) {
    ASSERT_EQ(Printf("%.*f", 3, 0.5), "0,500");  // the locale is in effect
    EXPECT_EQ(DecimalText::Fixed(0.5, 3), "0.500");
    EXPECT_EQ(DecimalText::Fixed(1234567.25, 2), "1234567.25");
    EXPECT_EQ(DecimalText::General(12.5, 15), "12.5");
    EXPECT_EQ(DecimalText::Read("12.5"), 12.5);
    EXPECT_EQ(DecimalText::Read("12,5"), std::nullopt);
}

// Hand-edited whole numbers: digits up to the first other character, and a
// number past 64 bits held to the end on its side, however many digits.
TEST(DecimalTextTest, WholeNumbersPastSixtyFourBitsAreHeldToTheirEnd) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {"225", 225},
        {" \t-17x", -17},
        {"+8", 8},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"x1", std::nullopt},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"9999999999999999999", kMax},
        {"123456789012345678901234567890", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"-9999999999999999999", kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecimalText::ReadLeadingInteger(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace ondrix
