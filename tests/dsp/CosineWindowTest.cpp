#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/CosineWindow.h"
#include "platform/ErrorText.h"

namespace ondrix {
namespace {

struct WindowCase {
    std::string name;
    std::vector<double> values;  // length 5: ends, quarter points, centre
};

class CosineWindowValues : public ::testing::TestWithParam<WindowCase> {};

TEST_P(CosineWindowValues, FiveSampleWindowMatchesItsTerms) {
    const WindowCase& c = GetParam();
    const CosineWindow w(5, c.name);
    ASSERT_EQ(w.Length(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(w[i], c.values[i], 1e-12) << c.name << " i=" << i;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CosineWindowValues,
    ::testing::Values(WindowCase{"Nuttall", {0.0003628, 0.2269824, 1.0, 0.2269824, 0.0003628}},
                      WindowCase{"BlackmanHarris", {0.00006, 0.21747, 1.0, 0.21747, 0.00006}},
                      WindowCase{"Blackman", {0.0, 0.34, 1.0, 0.34, 0.0}},
                      WindowCase{"Hamming", {0.08, 0.54, 1.0, 0.54, 0.08}},
                      // Names are matched exactly, so these fall back to Hamming.
                      WindowCase{"nuttall", {0.08, 0.54, 1.0, 0.54, 0.08}},
                      WindowCase{"BLACKMAN", {0.08, 0.54, 1.0, 0.54, 0.08}},
                      WindowCase{"Blackman ", {0.08, 0.54, 1.0, 0.54, 0.08}},
                      WindowCase{"", {0.08, 0.54, 1.0, 0.54, 0.08}}),
    [](const auto& p) {
        std::string n;
        for (char ch : p.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return "i" + std::to_string(p.index) + "_" + n;
    });

TEST(CosineWindow, LongWindowIsSymmetricWithUnitPeak) {
    const CosineWindow w(513, "Nuttall");
    for (int i = 0; i < 513; ++i) EXPECT_NEAR(w[i], w[512 - i], 1e-15) << i;
    EXPECT_NEAR(w[256], 1.0, 1e-12);
}

TEST(CosineWindow, LengthLimits) {
    for (int bad : {-1, 65536}) {
        try {
            CosineWindow w(bad, "Nuttall");
            ADD_FAILURE() << "no error for length " << bad;
        } catch (const ErrorText& e) {
            EXPECT_STREQ(e.what(), "Invalid Window length");
        }
    }
    EXPECT_EQ(CosineWindow(65535, "Hamming").Length(), 65535);

    const CosineWindow empty(0, "Nuttall");
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_TRUE(empty.Values().empty());
    EXPECT_EQ(empty[0], 0.0);

    // One point has no period to divide by; it must not come out NaN.
    const CosineWindow one(1, "Hamming");
    ASSERT_EQ(one.Length(), 1);
    EXPECT_NEAR(one[0], 0.08, 1e-12);
}

TEST(CosineWindow, ReadingOutsideGivesZero) {
    const CosineWindow w(5, "Hamming");
    EXPECT_EQ(w[-1], 0.0);
    EXPECT_EQ(w[5], 0.0);
    EXPECT_EQ(w[1LL << 40], 0.0);
}

}  // namespace
}  // namespace ondrix
