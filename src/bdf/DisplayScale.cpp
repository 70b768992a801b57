/*
 * Derives a channel's display scale from its header range texts, with UnitFactor converting the
 * dimension to microvolts. The gain and the offset are both multiplied by 32 to match the 1/32 uV
 * form of DisplayScale.
 */
#include "bdf/DisplayScale.h"

#include <cmath>
#include <limits>
#include <optional>

#include "bdf/BdfNumber.h"

namespace ondrix {

double UnitFactor(std::string_view dimension) {
    // uV and mV are tested before V, any text starting with n counts as nanovolts, and unknown
    // units count as microvolts.
    if (dimension.starts_with("uV")) return 1.0;
    if (dimension.starts_with("mV")) return 1000.0;
    if (dimension.starts_with("V")) return 1'000'000.0;
    if (dimension.starts_with("n")) return 0.001;
    return 1.0;
}

DisplayScale DisplayScaleFor(const SignalRange& range) {
    const std::optional<int64_t> digitalMax = ReadLeadingInteger(range.digitalMax);
    const std::optional<int64_t> digitalMin = ReadLeadingInteger(range.digitalMin);
    // Physical limits are read as integers, so a limit of "-262.5" counts as -262.
    const std::optional<int64_t> physicalMax = ReadLeadingInteger(range.physicalMax);
    const std::optional<int64_t> physicalMin = ReadLeadingInteger(range.physicalMin);
    if (!digitalMax || !digitalMin || !physicalMax || !physicalMin) return {};
    if (*digitalMax <= *digitalMin || *physicalMax == *physicalMin) return {};

    const double unit = UnitFactor(range.dimension);
    const double scale = (static_cast<double>(*physicalMax) - static_cast<double>(*physicalMin)) /
                         (static_cast<double>(*digitalMax) - static_cast<double>(*digitalMin)) *
                         unit;
    // For example, physical -262144 to 262143 uV over digital -8388608 to 8388607 gives a gain of
    // about 1 and an offset of 0.
    const double offset = (static_cast<double>(*physicalMin) * unit -
                           std::nearbyint(static_cast<double>(*digitalMin) * scale)) *
                          32.0;
    // A hostile range would overflow the offset; such a channel shows raw values.
    if (!std::isfinite(offset) || !std::isfinite(scale) ||
        std::fabs(offset) > std::numeric_limits<int32_t>::max()) {
        return {};
    }
    return {scale * 32.0, static_cast<int32_t>(offset)};
}

}  // namespace ondrix
