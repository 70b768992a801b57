/*
 * Constant texts for three settings pages: Colors, Trigger View and offset-to-colour mapping. Each
 * group starts with the caption that the settings sheet lists the page under and that the page
 * returns as its own caption.
 */
#pragma once

namespace ondrix {

// The texts of the settings pages for colours, trigger view and offsets, as
// the operator reads them.
struct ColorPageTexts {
    static constexpr const char* kColorsCaption = "Colors";
    static constexpr const char* kBackground = "Background color";
    static constexpr const char* kBipolarBackground = "Bipolar Background";
    static constexpr const char* kChannelsColors = "Channels colors";
    static constexpr const char* kOneColor = "One color";
    static constexpr const char* kTwoColors = "Two colors (odd/even)";
    static constexpr const char* kCycleColors = "Cycle through colors";

    static constexpr const char* kTriggerViewCaption = "Trigger View";
    // "%1" is a placeholder that is filled in later with the bit's number.
    static constexpr const char* kBit = "Bit %1";
    static constexpr const char* kHigh = "HIGH";
    static constexpr const char* kLow = "LOW";

    static constexpr const char* kOffsetsCaption = "Offset to colors mapping";
    static constexpr const char* kUnavailable = "Anavailable channel";
    static constexpr const char* kSwitchedOff = "Switched OFF";
    // The embedded line break splits this text over two lines wherever it is shown.
    static constexpr const char* kNoData = "ON,\n No data";
    static constexpr const char* kMapping = "Color mapping for electrode offset (absolute values)";
    static constexpr const char* kScaleTop = "250";
    static constexpr const char* kScaleBottom = "0";
    static constexpr const char* kThresholdTail = " mV ---------------------------";
};

}  // namespace ondrix
