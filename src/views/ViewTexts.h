/*
 * The fixed captions, button texts and one tooltip of the view windows and their settings dialog,
 * kept as compile-time string constants in one struct so every widget uses the same spelling.
 */
#pragma once

namespace ondrix {

// The texts of the view windows, as the operator sees them.
struct ViewTexts {
    // The view panel's own texts; the settings dialog's texts start at kSettingsTitle.
    static constexpr const char* kPanelTitle = "Dialog View";
    static constexpr const char* kDisplay = "Display";
    static constexpr const char* kReference = "Reference";
    static constexpr const char* kClose = "X";
    static constexpr const char* kTrigger = "Trigger";
    static constexpr const char* kBipolar = "Bipolar";
    static constexpr const char* kTitleColumn = "Title";
    static constexpr const char* kAddNew = "<Add new>";
    // The trailing space is part of the caption as shown.
    static constexpr const char* kFilters = "Filters (Hz) ";
    static constexpr const char* kLowPass = "Low-pass";
    static constexpr const char* kHighPass = "High-pass";
    static constexpr const char* kScale = "Scale";
    static constexpr const char* kLength = "Length(s)";
    static constexpr const char* kScrolling = "Scrolling";
    static constexpr const char* kZero = "Zero";
    static constexpr const char* kSettingsButton = "S";
    static constexpr const char* kNoFile = "no file";
    static constexpr const char* kRecord = "Record";
    // The four record navigation buttons, in order: first, previous, next and last record.
    static constexpr const char* kFirstRecord = "<<";
    static constexpr const char* kPreviousRecord = "<";
    static constexpr const char* kNextRecord = ">";
    static constexpr const char* kLastRecord = ">>";
    // Tooltip of the snapshot view's independence control.
    static constexpr const char* kIndependentTip = "Follow the other snapshot views, or not";

    static constexpr const char* kSettingsTitle = "OscView settings";
    static constexpr const char* kWindowName = "Window Name";
    static constexpr const char* kRefreshTimer = "Refresh timer";
    static constexpr const char* kMs = "ms";
    static constexpr const char* kSaveOnClose = "Save Settings on Window Close";
    static constexpr const char* kOk = "OK";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kLoadDefault = "Load default settins";
    // The line break makes this button text two lines.
    static constexpr const char* kSaveAsDefault = "Save current settings\nas default";
    static constexpr const char* kSaveNow = "Save Settings Now";
};

}  // namespace ondrix
