/*
 * Holds the main window's captions, labels, messages and status texts as compile-time C strings.
 * Texts with %1 and %2 are patterns whose numbered markers are filled in before display. Several
 * texts come in a plural form with a singular partner, so a count of one gets its own wording. A
 * few are taken from ModeTexts, so the same words show there and here.
 */
#pragma once

#include "session/ModeTexts.h"

namespace ondrix {

// Operator-visible texts of the main window, exactly as the operator sees them.
struct ShellTexts {
    static constexpr const char* kAppTitle = "Ondrix";
    // %1 is a marker for one value filled in before display; the rest stays as written.
    static constexpr const char* kTitleWithFile = "%1 - Ondrix";
    static constexpr const char* kReady = "Ready";

    // Hardware panel.
    static constexpr const char* kHardwareTab = "Hardware";
    static constexpr const char* kNoHardwareTab = "NoHard";
    static constexpr const char* kFileInfoTab = "File Info";
    static constexpr const char* kListTab = "List";
    static constexpr const char* kNoFile = "No File";
    // The Matlab export's progress box.
    static constexpr const char* kExportTitle = "Matlab Export";
    static constexpr const char* kExporting = "Writing the records to the Matlab file\u2026";
    static constexpr const char* kCancel = "Cancel";
    // A long job off the window thread that failed in a way of its own.
    static constexpr const char* kJobStopped = "The export stopped: %1";
    static constexpr const char* kNoMemory = "not enough memory";
    static constexpr const char* kUnknownFailure = "an unexpected error";
    // Columns of the record list.
    static constexpr const char* kNrColumn = "Nr";
    static constexpr const char* kTypeColumn = "Type";
    static constexpr const char* kTimeColumn = "time";
    static constexpr const char* kTrigColumn = "Trig";
    static constexpr const char* kNotesColumn = "Annotations";
    // Two markers: %1 is the file's record total and %2 the number the list shows, e.g. 120 and
    // 100 give "This file holds 120 records…" and "The list shows the first 100…".
    static constexpr const char* kListCut =
        "This file holds %1 records, more than the list can show.\n"
        "The list shows the first %2; every record can still be viewed.";
    // The \n splits the label over two lines.
    static constexpr const char* kModulesLabel = "N of installed\nmodules";
    static constexpr const char* kChannelsLabel = "N of channels";
    static constexpr const char* kTouchproofs = "Touchproofs";
    static constexpr const char* kDecimateTo = "Decimate to (Hz)";
    static constexpr const char* kDecimateTrigger = "Decimate Trigger";
    // Six choices in a fixed order: the first keeps the rate, and each later one halves it, from
    // 2048 Hz down to 128 Hz.
    static constexpr const char* kDecimationChoices[6] = {"Keep original", "2048 Hz", "1024 Hz",
                                                          "512 Hz",        "256 Hz",  "128 Hz"};
    // Aliased from ModeTexts rather than written again, so the two cannot drift apart.
    static constexpr const char* kModeFormat = ModeTexts::kModeFormat;
    static constexpr const char* kDisconnected = ModeTexts::kDisconnected;
    static constexpr const char* kBat = "BAT";
    static constexpr const char* kCms = "CMS";
    // The leading, trailing and embedded newlines and spaces are part of the shown text and lay it
    // out line by line.
    static constexpr const char* kOnlyFirstInstance =
        "\n Only first instance \n\n of application \n\n works with hardware. ";
    // The file name is quoted inside the text with escaped quote marks.
    static constexpr const char* kNoDriversFound =
        "\n No Drivers \n\n or file \n\n \"LabView_DLL.dll\" \n\n not found. ";

    // Status bar.
    static constexpr const char* kPowerInitial = "No drivers";
    static constexpr const char* kPowerWidth = " Power off/disconnected ";
    static constexpr const char* kBatWidth = " BAT ";
    static constexpr const char* kCmsWidth = " CMS ";
    static constexpr const char* kPowerOn = ModeTexts::kPowerOn;
    static constexpr const char* kPowerOff = ModeTexts::kPowerOff;
    // The message pane and the waiting box while records wait for the disk.
    static constexpr const char* kWritingRecords = "Writing %1 records to the disk\u2026";
    static constexpr const char* kWritingOneRecord = "Writing 1 record to the disk\u2026";
    static constexpr const char* kLowSpaceCaption = "Disk space";
    // The live streams' panes.
    static constexpr const char* kStreamSubscribers = "LSL: %1 subscribers";
    static constexpr const char* kStreamOneSubscriber = "LSL: 1 subscriber";
    // Starts with a space and a middle dot so it reads as a tail, e.g. "LSL: 3 subscribers · 2
    // lost".
    static constexpr const char* kStreamLost = " \u00b7 %1 lost";
    static constexpr const char* kStreamNotOpen = "LSL: not open";
    // %1 appears twice, and a single QString::arg fills both with the same name, e.g. "EEG" gives
    // "EEG" and "EEG-Triggers"; %2 is the count of published samples.
    static constexpr const char* kStreamTip =
        "Streams \"%1\" and \"%1-Triggers\" on this machine\n%2 samples published";
    // Two counts: %1 first, then %2 in parentheses.
    static constexpr const char* kMarkersCount = "Markers: %1 (%2 in file)";
    static constexpr const char* kMarkersSearching = "Markers: searching";
    static constexpr const char* kMarkersNotFollowed = "Markers: not followed";
    static constexpr const char* kMarkersFromTip = "Markers from \"%1\"\nQuery: %2";
    static constexpr const char* kMarkersSearchTip = "Looking for a marker stream: %1";
    // The remote control pane.
    static constexpr const char* kRemoteOn = "Remote control: %1";
    static constexpr const char* kRemoteOff = "Remote control: off";
    // Like kStreamLost, these start with " · " as tails; the refused form adds its reason as %2.
    static constexpr const char* kRemoteLast = " \u00b7 last: %1";
    static constexpr const char* kRemoteLastRefused = " \u00b7 last: %1 refused (%2)";
    // %1 fills the host part of the address before /api/; the two adjacent literals join into one
    // string.
    static constexpr const char* kRemoteTip =
        "Scripts drive the recording at http://%1/api/\nThe settings' Remote control page "
        "turns it off.";
    static constexpr const char* kRemoteNeedsToken =
        "The control address is not on this machine, and no token is set: make one on the "
        "settings' Remote control page.";
    static constexpr const char* kRemoteBusy =
        "the window waits for its operator (a dialog is open); try again once it is closed";
    static constexpr const char* kRemoteExporting =
        "the window is exporting the file; try again once the export is over";

    // Closing and views.
    static constexpr const char* kCantCloseRunning =
        "Can't close running program. \n  Stop First!!! ";
    static constexpr const char* kCloseFileView = "Close File?";
    // Exit while records still wait for the disk.
    static constexpr const char* kExitWhileWriting =
        "%1 records are still being written to the disk.\nExit once they are written?";
    // Singular partner of kExitWhileWriting.
    static constexpr const char* kExitWhileWritingOne =
        "1 record is still being written to the disk.\nExit once it is written?";
    static constexpr const char* kLastViewRunning =
        "Impossible to close last view while in running state.";
    // %1 is the view's number, giving names such as "Osc 1" or "Snap 2".
    static constexpr const char* kOscName = "Osc %1";
    static constexpr const char* kSnapName = "Snap %1";

    // Configuration commands.
    static constexpr const char* kOpenConfigTitle = "Open configuration. (Current %1)";
    static constexpr const char* kSaveConfigTitle = "Save configuration. (Current %1)";
    // Filters in the Qt file-dialog form: entries separated by ";;", each a caption followed by
    // its patterns in parentheses.
    static constexpr const char* kConfigFilters = "Configuration files (*.cfg);;All Files (*.*)";
    // Above the values a load had to change, one line each.
    static constexpr const char* kLoadNoticesIntro =
        "These values of the configuration file cannot be used as written:";
    static constexpr const char* kLoadNoticesCaption = "Ondrix";
    // When the desktop has no program that shows folders.
    static constexpr const char* kCantShowFolder = "The recording folder\n%1\ncannot be shown.";

    static constexpr const char* kAboutTitle = "About Ondrix";
    static constexpr const char* kAboutText =
        "Ondrix\n\nAcquisition, display and recording of EEG and EXG signals.";
};

}  // namespace ondrix
