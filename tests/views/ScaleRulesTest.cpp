/*
 * Table-driven checks of the scale rules behind the view's scale boxes. Text is parsed first and
 * then entered into a value, a spin steps a value up or down, and Format renders a number the way
 * the box shows it.
 */
#include <gtest/gtest.h>

#include "views/ScaleRules.h"

namespace ondrix {
namespace {

struct EntryCase {
    const char* text;
    int unit;
    bool accepted;
    double value;
    int resultUnit;
    int counts;
};

TEST(ScaleRules, EntryRules) {
    const EntryCase cases[] = {
        {"1500", 1, true, 2, 1000, 64000},   // halves to even: 1.5 -> 2 mV
        {"2500", 1, true, 2, 1000, 64000},   // 2.5 -> 2
        {"0.5", 1000, true, 500, 1, 16000},  // into uV
        {"0.5", 1, false, 20, 1, 640},       // below 1 uV
        {"0", 1, false, 20, 1, 640},
        {"-3", 1000, false, 20, 1000, 640},
        {"abc", 1, false, 20, 1, 640},
        {"12abc", 1, false, 20, 1, 640},
        {"  12.125 ", 1, true, 12.12, 1, 388},  // blanks allowed; halves to even
        {"12.5", 1, true, 12.5, 1, 400},
        {"999", 1, true, 999, 1, 31968},
        {"5000", 1000, true, 5000, 1000, 160000000},
        {"1e30", 1000, false, 20, 1000, 640},  // counts beyond int range
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts from 20 in the case's unit with 640 counts. A refused entry leaves all
        // three fields as they were, which is why the refused rows expect 20 and 640.
        ScaleValue v{20, c.unit, 640};
        const auto parsed = ScaleRules::Parse(c.text);
        // Text that does not parse never reaches Enter, and both parse failures and refused
        // entries count as not accepted.
        const bool ok = parsed.has_value() && ScaleRules::Enter(*parsed, v);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_DOUBLE_EQ(v.value, c.value);
        EXPECT_EQ(v.unit, c.resultUnit);
        EXPECT_EQ(v.counts, c.counts);
    }
}

struct SpinCase {
    double from;
    int unit;
    int step;
    bool accepted;
    double value;
    int resultUnit;
};

TEST(ScaleRules, SpinRules) {
    const SpinCase cases[] = {
        {10, 1, +1, true, 20, 1},         {20, 1, +1, true, 30, 1},
        {15, 1, +1, true, 16, 1},         {20, 1, -1, true, 10, 1},
        {10, 1, -1, true, 9, 1},          {1, 1000, -1, true, 900, 1},
        {1, 1, -1, false, 1, 1},          {500, 1000, +1, true, 500, 1000},
        {490, 1000, +1, true, 500, 1000},  // a multiple of 10 steps by 10
        {999, 1, +1, true, 1, 1000},       // 1000 uV becomes 1 mV
        {2.4, 1, +1, true, 3, 1},          // rounded to a whole number
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " unit " << c.unit << " step " << c.step);
        // The counts are recomputed from the start value, and after the spin they must still match
        // Counts of the new value and unit. The 500 mV case shows a step up that is accepted yet
        // leaves the value at 500.
        ScaleValue v{c.from, c.unit, ScaleRules::Counts(c.from, c.unit)};
        EXPECT_EQ(ScaleRules::Spin(c.step, v), c.accepted);
        EXPECT_DOUBLE_EQ(v.value, c.value);
        EXPECT_EQ(v.unit, c.resultUnit);
        EXPECT_EQ(v.counts, ScaleRules::Counts(v.value, v.unit));
    }
}

TEST(ScaleRules, FormatsLikeTheBox) {
    EXPECT_EQ(ScaleRules::Format(2), "2");
    EXPECT_EQ(ScaleRules::Format(12.35), "12.35");
    EXPECT_EQ(ScaleRules::Format(0.1), "0.1");
}

}  // namespace
}  // namespace ondrix
