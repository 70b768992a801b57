/*
 * Holds the operator-visible texts of the settings sheet and its pages as compile-time string
 * constants, grouped by page. RemoteControlPage and SettingsSheet read them directly. Texts
 * containing %1 are completed with QString::arg, \n breaks lines in message boxes, and an & in a
 * Qt button label marks its keyboard mnemonic.
 */
#pragma once

namespace ondrix {

// Operator-visible texts of the settings sheet and its General, acquisition
// and Streaming pages, exactly as the operator reads them.
struct SettingsTexts {
    // The sheet's window title, set in the SettingsSheet constructor.
    static constexpr const char* kSheetCaption = "Ondrix Options";

    // General page.
    static constexpr const char* kGeneralCaption = "General and Windows settings";
    static constexpr const char* kProgramGroup = "Program parameters";
    static constexpr const char* kProgLoad = "Load Program settings on start";
    static constexpr const char* kProgSave = "Save Program settings on Exit";
    static constexpr const char* kSaveNow = "Save Program settings Now";
    static constexpr const char* kWindowsGroup = "Windows parameters";
    static constexpr const char* kWinLoad = "Load Window parameters for new window";
    static constexpr const char* kWinDefault = "Default parameters";
    static constexpr const char* kWinIndividual = "Individual parameters";
    static constexpr const char* kBdfPlus = "'Plus' file format";
    static constexpr const char* kStorageGroup = "File storage parameters";
    static constexpr const char* kFileFolder = "Store data files in:";
    static constexpr const char* kBrowse = "Browse";
    static constexpr const char* kBrowseTitle = "Select folder for data storage";
    static constexpr const char* kExpSubFolder = "Type of experiment as subfolder";
    static constexpr const char* kSubjSubFolder = "Subject as subfolder";
    static constexpr const char* kSelectFolder = "You must select data folder.";
    // %1 takes the directory path; the line break and leading spaces put the question on an
    // indented second line.
    static constexpr const char* kNoDirectory = "Directory %1 does not exist.\n   Create it?";
    static constexpr const char* kNoDirectoryCaption = "no directory";
    // %1 takes the path, shown in quotes on its own line.
    static constexpr const char* kCantCreate = "Can't create directory\n \"%1\".";
    // The outcome of "Save Program settings Now".
    static constexpr const char* kSavedNow = "Program settings saved to\n%1";
    static constexpr const char* kSavedNowCaption = "Ondrix";

    // Acquisition page.
    static constexpr const char* kAcquisitionCaption = "Trigger and Acqu\u0448sition";
    static constexpr const char* kMainTimer = "Main timer ";
    static constexpr const char* kMs = "ms";
    static constexpr const char* kAcqTypeGroup = "Aquisition Type";
    // The & before a letter marks the mnemonic key when this text labels a Qt button.
    static constexpr const char* kGated = "&Gated";
    static constexpr const char* kTriggered = "&Triggered";
    static constexpr const char* kRecordLength = "Record length";
    // Shown beside the record length field; the text itself names the range of 100 to 10000 ms.
    static constexpr const char* kRecordLengthRange = "ms (100 - 10000)";
    static constexpr const char* kPreTrigger = "Pre-trigger";
    static constexpr const char* kPostTrigger = "Post-trigger";
    static constexpr const char* kIdleTime = "Trigger Idle time";
    static constexpr const char* kStartGroup = "START Trigger";
    static constexpr const char* kLowHigh = "Low->Hi";
    static constexpr const char* kHighLow = "Hi->Low";
    static constexpr const char* kGateGroup = "Gate conditions";
    // %1 takes the gate's number.
    static constexpr const char* kGate = "Gate %1";
    static constexpr const char* kFreeInputGate = "Free input gate";
    static constexpr const char* kAnd = "AND";
    static constexpr const char* kHigh = "High";
    static constexpr const char* kLow = "Low";
    static constexpr const char* kKeysGroup = "Keys";
    static constexpr const char* kStartKey = "Start key";
    static constexpr const char* kStopKey = "Stop key";

    // Streaming page.
    static constexpr const char* kStreamingCaption = "Streaming";
    static constexpr const char* kOutletGroup = "Signal stream";
    static constexpr const char* kPublish = "Publish the signal as a network stream";
    static constexpr const char* kStreamName = "Stream name:";
    static constexpr const char* kStreamScope = "Scope:";
    // The three scope choices, listed in this order.
    static constexpr const char* kScopeChoices[3] = {"This machine", "Local link", "Site"};
    static constexpr const char* kScopeNetwork =
        "Other computers on the network find the streams, and the marker streams are "
        "looked for there too: the streams listen on every network interface.";
    static constexpr const char* kOutletAtGo =
        "Turning the stream on or off, its name and its scope take effect at the next Go.";
    static constexpr const char* kMarkersGroup = "Marker streams";
    static constexpr const char* kFollowMarkers = "Follow:";
    static constexpr const char* kMarkersPlaceholder = "none";
    // The double spaces set the query examples apart from the sentence around them.
    static constexpr const char* kMarkersHint =
        "A query such as  type='Markers'  or  name='MyStimuli'; empty follows none. "
        "Their markers go into the file as annotations at their sample; a change "
        "takes effect at OK.";
    // The line break puts the instruction on its own line under the reason.
    static constexpr const char* kNameControl =
        "The stream name holds a control character (a tab, a line break or the "
        "like).\nType the name again without it.";
    // Remote control page.
    static constexpr const char* kRemoteCaption = "Remote control";
    static constexpr const char* kRemoteGroup = "Control by scripts";
    static constexpr const char* kRemoteEnable =
        "Let experiment scripts drive the recording (HTTP)";
    // The remote page's form labels, each placed in front of its field in RemoteControlPage.
    static constexpr const char* kRemoteAddress = "Address:";
    static constexpr const char* kRemotePort = "Port:";
    // Shown by the port box in place of 0, and its width sets that box's maximum width.
    static constexpr const char* kRemoteAnyPort = "any free port";
    static constexpr const char* kRemoteToken = "Token:";
    static constexpr const char* kRemoteNewToken = "New token";
    // ShowTokenRow uses this placeholder when the stored digest is a hash, and the next one
    // otherwise.
    static constexpr const char* kRemoteTokenSet = "(set; it is shown only when made)";
    static constexpr const char* kRemoteTokenNone = "(none)";
    // ADDRESS, PORT and TOKEN are literal words in the hint, not values filled in.
    static constexpr const char* kRemoteHint =
        "Scripts send their commands to http://ADDRESS:PORT/api/ (the operator's guide and "
        "the README show how). 127.0.0.1 lets only programs on this machine in; any other "
        "address lets in every computer that reaches it, and each request must then carry "
        "the token as \"Authorization: Bearer TOKEN\". Changes take effect at OK.";
    // Shown by MakeToken right after a new token appears in the field.
    static constexpr const char* kRemoteTokenHint =
        "Copy the token now and give it to the script: only its digest is kept, so it is "
        "not shown again.";
    // %1 takes the address field's untrimmed text when Check refuses it.
    static constexpr const char* kRemoteBadAddress =
        "\"%1\" is not an IPv4 address such as 127.0.0.1.";
    // Shown by Check when the server is enabled on a non-loopback address and no digest is held.
    static constexpr const char* kRemoteTokenNeeded =
        "Scripts from other computers must show a token: press \"New token\" and give the "
        "token to the script.";
    // %1 takes the query as written; the line break puts the example on its own line.
    static constexpr const char* kBadMarkerQuery =
        "\"%1\" is not a query of marker streams the program can follow.\n"
        "Write it like  type='Markers'  or  name='MyStimuli'  (and, or, not() and "
        "parentheses join them).";
};

}  // namespace ondrix
