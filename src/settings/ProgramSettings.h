#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UserPrompt.h"
#include "settings/AcqAndTrigSettings.h"
#include "settings/ChannelStateMap.h"
#include "settings/HeldValue.h"
#include "settings/KeyTable.h"
#include "settings/ProfileFile.h"
#include "settings/Relaxed.h"

namespace ondrix {

struct HardwarePanelSettings;
class LabelTable;
class WindowPlacementHook;

// The settings many parts read at run time, and the rules for what the
// configuration file holds. The window's instance is Instance(); the core
// never reaches for it and is handed the settings it works with. Tools and
// tests make their own. Copied whole where a page needs a private copy.
class ProgramSettings {
  public:
    static constexpr const char* kColors = "Colors";
    static constexpr const char* kGeneral = "General";
    static constexpr const char* kStreaming = "Streaming";
    static constexpr const char* kControl = "Control";
    static constexpr const char* kChanNames = "ChanNames";
    static constexpr const char* kMain = "Main";
    static constexpr const char* kFolderName = "Ondx";
    static constexpr const char* kDefaultFileName = "Ondrix.cfg";
    // More colours than channel positions are never used; the cap keeps a
    // damaged ColArSize from reading without end.
    static constexpr int kMaxColors = 1024;

    static constexpr std::array<uint32_t, 8> kDefaultCycle = {0x0000FF00, 0x00FF8000, 0x0000FFFF,
                                                              0x000080FF, 0x00FF00FF, 0x000000FF,
                                                              0x00FF8080, 0x00408080};

    enum class LabelLoad { AtStart, OnOpen };
    enum class SaveResult { Saved, SameFile, CopyFailed, WriteFailed };
    // What a save came to and, when it failed, the message box that tells
    // the operator (whoever called shows it).
    struct SaveReport {
        SaveResult result = SaveResult::Saved;
        std::string text;
        std::string caption;
        PromptIcon icon = PromptIcon::None;

        bool Saved() const { return result == SaveResult::Saved; }
    };

    static ProgramSettings& Instance();

    std::string RegistryKey;
    std::string ConfigPath;
    uint32_t DefaultBackground = 0x00000000;
    uint32_t DefaultColorOne = 0x0000FF00;
    uint32_t DefaultColor2Odd = 0x0000FF00;
    uint32_t DefaultColor2Even = 0x000000FF;
    std::array<uint32_t, 8> DefaultCycle = kDefaultCycle;
    uint32_t BGcolor = DefaultBackground;
    uint32_t BGBPcolor = DefaultBackground;
    uint32_t ColorOne = DefaultColorOne;
    uint32_t Color2Odd = DefaultColor2Odd;
    uint32_t Color2Even = DefaultColor2Even;
    std::vector<uint32_t> ColorList = {DefaultCycle.begin(), DefaultCycle.end()};
    std::array<uint32_t, 16> TrigColors = DefaultTrigColors();
    uint16_t TrigAct = 0xFFFC;
    int32_t ColorSet = 2;  // 0 one colour, 1 odd/even, 2 cycle through NumColors
    int32_t NumColors = 8;
    int32_t bBPsep = 0;
    int32_t ProgLoad = 1;
    int32_t ProgSave = 1;
    int32_t WinLoad = 1;
    int32_t WinLoadInd = 1;
    // Read by the acquisition cycle without a lock.
    Relaxed<int32_t> OffsMv1 = 30;
    Relaxed<int32_t> OffsMv2 = 80;
    Relaxed<int32_t> OffsMv3 = 150;
    Relaxed<int32_t> OffsMv4 = 200;
    uint32_t OffsColor1 = 0x0000FF00;
    uint32_t OffsColor2 = 0x0000C864;
    uint32_t OffsColor3 = 0x0000C8C8;
    uint32_t OffsColor4 = 0x000096DC;
    uint32_t OffsColor5 = 0x000000FF;
    // The desktop's button-face colour, set by the user interface before
    // loading; the default of OffsColorAnavail. Never stored.
    uint32_t ButtonFaceColor = 0x00F0F0F0;
    uint32_t OffsColorAnavail = ButtonFaceColor;
    uint32_t OffsColorOff = 0x00646464;
    uint32_t OffsColorNone = 0x00DC6400;
    AcqAndTrigSettings AcqAndTrig;
    int32_t BdfPLUS = 1;
    // Records waiting for the disk, in megabytes of 10^6 bytes: 60 s of 608
    // channels at 2048 Hz. Past it the file is given up, never acquisition.
    static constexpr int32_t kWriteQueueMBMin = 8;
    static constexpr int32_t kWriteQueueMBMax = 4096;
    int32_t WriteQueueMB = 225;
    int32_t FileFolder = 1;
    std::string Folder;
    int32_t ExpSubFolder = 1;
    int32_t SubjSubFolder = 1;
    int32_t MainTimer = 250;
    std::string MatlabFolder;
    // The live streams on the lab network; off until the operator turns
    // them on. LslScope: 0 this machine, 1 the local link, 2 the site.
    // LslMarkers: the query of the marker streams to follow, empty for none.
    static constexpr const char* kDefaultStreamName = "Ondrix";
    int32_t LslOutlet = 0;
    std::string LslName = kDefaultStreamName;
    int32_t LslScope = 0;
    std::string LslMarkers;
    // The control server scripts drive the program through; off until the
    // operator turns it on. It listens on ControlAddress (this machine
    // unless the operator names another, which then needs a token: only its
    // SHA-256, 64 lowercase hexadecimal digits, is kept) at ControlPort
    // (0: any free port).
    static constexpr const char* kDefaultControlAddress = "127.0.0.1";
    static constexpr int32_t kDefaultControlPort = 8765;
    int32_t ControlEnabled = 0;
    int32_t ControlPort = kDefaultControlPort;
    std::string ControlAddress = kDefaultControlAddress;
    std::string ControlTokenHash;
    // Run-time copy of the recording file's state; never stored.
    Relaxed<uint32_t> RecordingFileState = 0;

    // Location of the file: the per-user record, else the default in the
    // documents folder (whose Ondx folder is made at every start).
    void ResolveConfigPath(const std::string& makerAndName);
    void SetConfigPath(const std::string& path);
    ProfileFile File() const { return ProfileFile(ConfigPath); }

    // Every key the record holds, in the file's order.
    static std::span<const KeyRow<ProgramSettings>> Keys();
    // The keys of one group read from, or written into, a file's text.
    // Reading the settings brings the colour list back to 1 <= NumColors <=
    // size; writing them first lowers NumColors to the size. Values held to
    // their range on the way in are noted (TakeLoadNotices).
    void Load(const ProfileText& file, KeyGroup group);
    bool Save(ProfileText& file, KeyGroup group);

    // Colors and General. Never fails: missing or malformed keys take their
    // defaults.
    void LoadSettings();
    // False when the file could not be written.
    bool SaveSettings();

    bool HasChanNames() const;
    void ReadChanNames(LabelTable& table) const;
    bool WriteChanNames(const LabelTable& table) const;

    // Throws ErrorText when the key is missing, malformed or has a wrong sum.
    void ReadStruct(std::string_view section, std::string_view key, void* data,
                    std::size_t size) const;
    bool WriteStruct(std::string_view section, std::string_view key, const void* data,
                     std::size_t size) const;
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    bool WriteInt(std::string_view section, std::string_view key, int value) const;
    // At most 255 characters.
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
    bool WriteText(std::string_view section, std::string_view key, std::string_view value) const;

    // Offset in millivolts (absolute) to its class 0 ... 4 by OffsMv1 ... OffsMv4.
    // Safe on the acquisition thread: the thresholds are single aligned words.
    int OffsetClass(int offsetMv) const;
    // Channel state (0 off, 1 ... 5 offset class + 1, else no data) to colour.
    uint32_t OffsetColor(int state) const;

    // Only when ProgLoad is set: channel map, acquisition block, labels, and
    // the window placement when a hook is given. Values held to their range
    // on the way in are noted (TakeLoadNotices).
    void LoadProgramState(ChannelStateMap& map, std::unique_ptr<LabelTable>& labels, LabelLoad when,
                          WindowPlacementHook* placement = nullptr);
    // The placement step on its own, for the end of start-up; with it the
    // view split (Main ViewSplit, 1 ... 1000 thousandths, noted when outside).
    void LoadWindowPlacement(WindowPlacementHook& placement);
    // Only when ProgSave is set. False when the file could not be written.
    bool SaveProgramState(const ChannelStateMap& map, const LabelTable* labels,
                          const WindowPlacementHook* placement = nullptr) const;

    static constexpr int kViewSplitMax = 1000;

    // The hardware panel's "Main" keys, subject to ProgLoad and ProgSave.
    void LoadHardwarePanel(HardwarePanelSettings& panel);
    bool SaveHardwarePanel(const HardwarePanelSettings& panel) const;

    // At exit: the settings, then the program state; a failure to write
    // gives one message.
    SaveReport SaveOnExit(const ChannelStateMap& map, const LabelTable* labels,
                          const WindowPlacementHook* placement);
    // Open Configuration after its dialog.
    void OpenConfiguration(const std::string& path, ChannelStateMap& map,
                           std::unique_ptr<LabelTable>& labels,
                           WindowPlacementHook* placement = nullptr);
    // Save Configuration As after its dialog: the current file is copied, then
    // the settings, program state and the hardware panel's keys (when given)
    // are written into the copy. The current file is never written.
    SaveReport SaveConfigurationAs(const std::string& path, const ChannelStateMap& map,
                                   const LabelTable* labels, const WindowPlacementHook* placement,
                                   const HardwarePanelSettings* panel = nullptr);

    // What the loads since the last call changed in values read from the
    // file, one line each, for the operator; emptied by the call.
    LoadNotices TakeLoadNotices();

  private:
    void HoldControlTexts();
    static std::array<uint32_t, 16> DefaultTrigColors();
    static bool HasChanNamesIn(const ProfileText& file);
    bool SaveGroup(ProfileText& file, KeyGroup group) const;

    LoadNotices loadNotices_;
};

}  // namespace ondrix
