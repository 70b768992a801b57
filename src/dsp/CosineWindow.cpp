/*
 * Fills a window with the sum of up to four cosine terms, a[r]·cos(2πir/(length−1)), whose
 * coefficients come from a fixed table looked up by exact name.
 */
#include "dsp/CosineWindow.h"

#include <array>
#include <cmath>
#include <numbers>

#include "platform/ErrorText.h"

namespace ondrix {

namespace {

struct WindowTerms {
    std::string_view name;
    int count;
    std::array<double, 4> a;
};

// Its empty name is never compared; it is only the fallback TermsFor returns.
constexpr WindowTerms kHamming{"", 2, {0.54, -0.46, 0.0, 0.0}};
constexpr std::array<WindowTerms, 3> kNamed{{
    {"Nuttall", 4, {0.3635819, -0.4891775, 0.1365995, -0.0106411}},
    {"BlackmanHarris", 4, {0.35875, -0.48829, 0.14128, -0.01168}},
    {"Blackman", 3, {0.42, -0.5, 0.08, 0.0}},
}};

const WindowTerms& TermsFor(std::string_view name) {
    for (const WindowTerms& terms : kNamed) {
        if (terms.name == name) return terms;
    }
    return kHamming;
}

}  // namespace

CosineWindow::CosineWindow(int32_t length, std::string_view name) {
    if (length < 0 || length > 65535) throw ErrorText("Invalid Window length");
    const WindowTerms& terms = TermsFor(name);
    values.resize(static_cast<size_t>(length));
    // A one-point window would divide 0 by 0; it takes the value every
    // longer window has at its ends instead of NaN.
    const double span = length > 1 ? static_cast<double>(length - 1) : 1.0;
    for (int32_t i = 0; i < length; ++i) {
        double sum = 0.0;
        for (int r = 0; r < terms.count; ++r) {
            // Hamming, length 5: span 4, so i = 0 gives 0.54 − 0.46 = 0.08 and i = 2 gives 0.54 +
            // 0.46 = 1.0.
            sum +=
                terms.a[static_cast<size_t>(r)] * std::cos(2.0 * std::numbers::pi * i * r / span);
        }
        values[static_cast<size_t>(i)] = sum;
    }
}

}  // namespace ondrix
