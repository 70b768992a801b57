#include "settings/ProgramSettings.h"

#include <algorithm>
#include <bit>
#include <filesystem>

#include "platform/ErrorText.h"
#include "platform/UserPrompt.h"
#include "settings/ElectrodeNames.h"
#include "settings/HardwarePanelSettings.h"
#include "settings/LabelTable.h"
#include "settings/SettingsRegistry.h"
#include "settings/UserFolders.h"
#include "settings/WindowPlacementHook.h"

namespace ondrix {

namespace {

constexpr std::string_view kRegistryPrefix = "Software\\";
constexpr const char* kSameFileText = "Can't rewrite file onto itself";
constexpr const char* kSameFileCaption = "Error";
constexpr const char* kSaveFailedText = "Can't write the configuration file\n";
constexpr const char* kSaveFailedCaption = "ERROR";
constexpr const char* kStructFailedText = "Can't read ";
// A ChanNames section shorter than this (as "key=value" entries with a
// terminator each) is taken as absent.
constexpr std::size_t kChanNamesMinimum = 18;

static_assert(std::endian::native == std::endian::little,
              "struct values are stored as little-endian bytes");

std::string Indexed(const char* prefix, int index) {
    return prefix + std::to_string(index);
}

uint32_t ReadColor(const ProfileText& file, const char* key, uint32_t defaultValue) {
    return static_cast<uint32_t>(
        file.ReadInt(ProgramSettings::kColors, key, static_cast<int>(defaultValue)));
}

bool WriteColor(ProfileText& file, const char* section, const char* key, uint32_t color) {
    return file.WriteInt(section, key, static_cast<int>(color));
}

}  // namespace

ProgramSettings& ProgramSettings::Instance() {
    static ProgramSettings settings;
    return settings;
}

std::array<uint32_t, 16> ProgramSettings::DefaultTrigColors() {
    std::array<uint32_t, 16> colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = kDefaultCycle[i % 8];
    return colors;
}

void ProgramSettings::FillTrigColors() {
    for (std::size_t i = 0; i < TrigColors.size(); ++i) TrigColors[i] = DefaultCycle[i % 8];
}

void ProgramSettings::ResolveConfigPath(const std::string& makerAndName) {
    RegistryKey = std::string(kRegistryPrefix) + makerAndName;
    const std::filesystem::path folder =
        std::filesystem::path(UserFolders::Documents()) / kFolderName;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string defaultPath = (folder / kDefaultFileName).string();

    const SettingsRegistry registry(makerAndName);
    if (!registry.Exists()) {
        registry.Create();
        registry.WriteConfigPath(defaultPath);
        ConfigPath = defaultPath;
        return;
    }
    const auto stored = registry.ReadConfigPath();
    if (!stored) {
        registry.WriteConfigPath(defaultPath);
        ConfigPath = defaultPath;
        return;
    }
    ConfigPath = *stored;
}

void ProgramSettings::SetConfigPath(const std::string& path) {
    ConfigPath = path;
    if (!RegistryKey.starts_with(kRegistryPrefix)) return;
    const SettingsRegistry registry(RegistryKey.substr(kRegistryPrefix.size()));
    // Written only where the record already exists; the path holds for this
    // run either way.
    if (registry.Exists()) registry.WriteConfigPath(path);
}

void ProgramSettings::ReadColorList(const ProfileText& file) {
    const int size = std::min(file.ReadInt(kColors, "ColArSize", 8), kMaxColors);
    ColorList.clear();
    for (int i = 0; i < size; ++i) {
        ColorList.push_back(ReadColor(file, Indexed("Color_", i).c_str(), DefaultCycle[i % 8]));
    }
    // Views pick ColorList[i mod NumColors]: the list must not be empty and
    // NumColors must stay within it.
    if (ColorList.empty()) ColorList.assign(DefaultCycle.begin(), DefaultCycle.end());
    NumColors = std::clamp<int32_t>(NumColors, 1, static_cast<int32_t>(ColorList.size()));
}

void ProgramSettings::LoadSettings() {
    const ProfileText file = File().Load();
    BGcolor = ReadColor(file, "BGcolor", DefaultBackground);
    ColorSet = file.ReadInt(kColors, "ColorSet", 2);
    ColorOne = ReadColor(file, "ColorOne", DefaultColorOne);
    Color2Odd = ReadColor(file, "Color2Odd", DefaultColor2Odd);
    Color2Even = ReadColor(file, "Color2Even", DefaultColor2Even);
    NumColors = file.ReadInt(kColors, "NumColors", 8);
    ReadColorList(file);
    bBPsep = file.ReadInt(kColors, "bBPsep", 0);
    BGBPcolor = ReadColor(file, "BGBPcolor", DefaultBackground);
    std::array<uint32_t, 16> trigColors{};
    if (file.ReadStruct(kColors, "TrigColors", trigColors.data(), sizeof trigColors)) {
        TrigColors = trigColors;
    } else {
        FillTrigColors();
    }
    TrigAct = static_cast<uint16_t>(file.ReadInt(kColors, "TrigAct", TrigAct));

    ProgLoad = file.ReadInt(kGeneral, "ProgLoad", 1);
    ProgSave = file.ReadInt(kGeneral, "ProgSave", 1);
    WinLoad = file.ReadInt(kGeneral, "WinLoad", 1);
    WinLoadInd = file.ReadInt(kGeneral, "WinLoadInd", 1);

    OffsMv1 = file.ReadInt(kColors, "OffsMv1", 30);
    OffsMv2 = file.ReadInt(kColors, "OffsMv2", 80);
    OffsMv3 = file.ReadInt(kColors, "OffsMv3", 150);
    OffsMv4 = file.ReadInt(kColors, "OffsMv4", 200);
    OffsColor1 = ReadColor(file, "OffsColor1", 0x0000FF00);
    OffsColor2 = ReadColor(file, "OffsColor2", 0x0000C864);
    OffsColor3 = ReadColor(file, "OffsColor3", 0x0000C8C8);
    OffsColor4 = ReadColor(file, "OffsColor4", 0x000096DC);
    OffsColor5 = ReadColor(file, "OffsColor5", 0x000000FF);
    OffsColorAnavail = ReadColor(file, "OffsColorAnavail", ButtonFaceColor);
    OffsColorOff = ReadColor(file, "OffsColorOff", 0x00646464);
    OffsColorNone = ReadColor(file, "OffsColorNone", 0x00DC6400);

    BdfPLUS = file.ReadInt(kGeneral, "BdfPLUS", 1);
    FileFolder = file.ReadInt(kGeneral, "FileFolder", 1);
    Folder = file.ReadString(kGeneral, "Folder", "");
    ExpSubFolder = file.ReadInt(kGeneral, "ExpSubFolder", 1);
    SubjSubFolder = file.ReadInt(kGeneral, "SubjSubFolder", 1);
    MatlabFolder = file.ReadString(kGeneral, "MatlabFolder", "");
}

bool ProgramSettings::SaveSettings() {
    const ProfileFile target = File();
    ProfileText file;
    if (!target.Read(file)) return false;

    const int32_t entries = static_cast<int32_t>(ColorList.size());
    if (NumColors > entries) NumColors = entries;

    bool written = WriteColor(file, kColors, "BGcolor", BGcolor);
    written = file.WriteInt(kColors, "ColorSet", ColorSet) && written;
    written = WriteColor(file, kColors, "ColorOne", ColorOne) && written;
    written = WriteColor(file, kColors, "Color2Odd", Color2Odd) && written;
    written = WriteColor(file, kColors, "Color2Even", Color2Even) && written;
    written = file.WriteInt(kColors, "NumColors", NumColors) && written;
    written = file.WriteInt(kColors, "ColArSize", entries) && written;
    for (int32_t i = 0; i < entries; ++i) {
        written = WriteColor(file, kColors, Indexed("Color_", i).c_str(),
                             ColorList[static_cast<std::size_t>(i)]) &&
                  written;
    }
    written = file.WriteInt(kColors, "bBPsep", bBPsep) && written;
    written = WriteColor(file, kColors, "BGBPcolor", BGBPcolor) && written;
    written =
        file.WriteStruct(kColors, "TrigColors", TrigColors.data(), sizeof TrigColors) && written;
    written = file.WriteInt(kColors, "TrigAct", TrigAct) && written;

    written = file.WriteInt(kGeneral, "ProgLoad", ProgLoad) && written;
    written = file.WriteInt(kGeneral, "ProgSave", ProgSave) && written;
    written = file.WriteInt(kGeneral, "WinLoad", WinLoad) && written;
    written = file.WriteInt(kGeneral, "WinLoadInd", WinLoadInd) && written;

    written = file.WriteInt(kColors, "OffsMv1", OffsMv1) && written;
    written = file.WriteInt(kColors, "OffsMv2", OffsMv2) && written;
    written = file.WriteInt(kColors, "OffsMv3", OffsMv3) && written;
    written = file.WriteInt(kColors, "OffsMv4", OffsMv4) && written;
    written = WriteColor(file, kColors, "OffsColor1", OffsColor1) && written;
    written = WriteColor(file, kColors, "OffsColor2", OffsColor2) && written;
    written = WriteColor(file, kColors, "OffsColor3", OffsColor3) && written;
    written = WriteColor(file, kColors, "OffsColor4", OffsColor4) && written;
    written = WriteColor(file, kColors, "OffsColor5", OffsColor5) && written;
    written = WriteColor(file, kColors, "OffsColorAnavail", OffsColorAnavail) && written;
    written = WriteColor(file, kColors, "OffsColorOff", OffsColorOff) && written;
    written = WriteColor(file, kColors, "OffsColorNone", OffsColorNone) && written;

    written = file.WriteInt(kGeneral, "FileFolder", FileFolder) && written;
    written = file.WriteString(kGeneral, "Folder", Folder) && written;
    written = file.WriteInt(kGeneral, "ExpSubFolder", ExpSubFolder) && written;
    written = file.WriteInt(kGeneral, "SubjSubFolder", SubjSubFolder) && written;
    written = file.WriteString(kGeneral, "MatlabFolder", MatlabFolder) && written;
    written = file.WriteInt(kGeneral, "BdfPLUS", BdfPLUS) && written;

    return target.Store(file) && written;
}

bool ProgramSettings::HasChanNames() const {
    return HasChanNamesIn(File().Load());
}

bool ProgramSettings::HasChanNamesIn(const ProfileText& file) {
    std::size_t length = 0;
    for (const auto& entry : file.ReadSection(kChanNames)) length += entry.size() + 1;
    return length >= kChanNamesMinimum;
}

void ProgramSettings::ReadChanNames(LabelTable& table) const {
    ElectrodeNames::ReadSection(File().Load(), kChanNames, table);
}

namespace {

bool WriteLabels(ProfileText& file, const LabelTable& table) {
    bool written = true;
    for (int i = 1; i <= ElectrodeNames::kMaxChannels; ++i) {
        written =
            file.WriteString(ProgramSettings::kChanNames, Indexed("Chan", i), table.Label(i - 1)) &&
            written;
    }
    for (int k = 1; k <= ElectrodeNames::kExgInputs; ++k) {
        written = file.WriteString(ProgramSettings::kChanNames, Indexed("Tou", k),
                                   table.Label(LabelTable::kFirstExgSlot + k - 1)) &&
                  written;
    }
    return written;
}

}  // namespace

bool ProgramSettings::WriteChanNames(const LabelTable& table) const {
    const ProfileFile target = File();
    ProfileText file;
    if (!target.Read(file)) return false;
    const bool written = WriteLabels(file, table);
    return target.Store(file) && written;
}

void ProgramSettings::ReadStruct(std::string_view section, std::string_view key, void* data,
                                 std::size_t size) const {
    if (!File().ReadStruct(section, key, data, size)) {
        throw ErrorText(kStructFailedText + std::string(key));
    }
}

bool ProgramSettings::WriteStruct(std::string_view section, std::string_view key, const void* data,
                                  std::size_t size) const {
    return File().WriteStruct(section, key, data, size);
}

int ProgramSettings::ReadInt(std::string_view section, std::string_view key,
                             int defaultValue) const {
    return File().ReadInt(section, key, defaultValue);
}

bool ProgramSettings::WriteInt(std::string_view section, std::string_view key, int value) const {
    return File().WriteInt(section, key, value);
}

std::string ProgramSettings::ReadText(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    return File().ReadString(section, key, defaultValue);
}

bool ProgramSettings::WriteText(std::string_view section, std::string_view key,
                                std::string_view value) const {
    return File().WriteString(section, key, value);
}

int ProgramSettings::OffsetClass(int offsetMv) const {
    if (offsetMv < OffsMv1) return 0;
    if (offsetMv < OffsMv2) return 1;
    if (offsetMv < OffsMv3) return 2;
    if (offsetMv < OffsMv4) return 3;
    return 4;
}

uint32_t ProgramSettings::OffsetColor(int state) const {
    switch (state) {
        case 0:
            return OffsColorOff;
        case 1:
            return OffsColor1;
        case 2:
            return OffsColor2;
        case 3:
            return OffsColor3;
        case 4:
            return OffsColor4;
        case 5:
            return OffsColor5;
        default:
            return OffsColorNone;
    }
}

void ProgramSettings::LoadProgramState(ChannelStateMap& map, std::unique_ptr<LabelTable>& labels,
                                       LabelLoad when, WindowPlacementHook* placement) {
    if (!ProgLoad) return;
    const ProfileText file = File().Load();
    ChannelStateMap stored{};
    if (file.ReadStruct(kMain, "MapPresent", stored.data(), stored.size())) {
        map = stored;
    } else {
        map.fill(kChannelOff);
    }
    AcqAndTrig.Load(file, MainTimer, &loadNotices_);
    for (auto& cell : map) {
        if (cell != kChannelOff) cell = kChannelOnNoData;
    }

    const bool hasNames = HasChanNamesIn(file);
    if (when == LabelLoad::OnOpen || hasNames) {
        if (!labels) labels = std::make_unique<LabelTable>();
        labels->Clear();
        if (hasNames) ElectrodeNames::ReadSection(file, kChanNames, *labels);
    }
    if (placement) LoadWindowPlacement(*placement);
}

void ProgramSettings::LoadWindowPlacement(WindowPlacementHook& placement) const {
    if (!ProgLoad) return;
    WindowPlacement stored;
    stored.length = WindowPlacement::kSize;
    if (File().ReadStruct(kMain, "WindowPlacement", &stored, sizeof stored)) {
        placement.ApplyPlacement(stored);
    } else {
        placement.ShowRestored();
    }
}

bool ProgramSettings::SaveProgramState(const ChannelStateMap& map, const LabelTable* labels,
                                       const WindowPlacementHook* placement) const {
    if (!ProgSave) return true;
    const ProfileFile target = File();
    ProfileText file;
    if (!target.Read(file)) return false;
    bool written = file.WriteStruct(kMain, "MapPresent", map.data(), map.size());
    written = AcqAndTrig.Save(file, MainTimer) && written;
    if (labels) written = WriteLabels(file, *labels) && written;
    if (placement) {
        WindowPlacement current = placement->CurrentPlacement();
        current.length = WindowPlacement::kSize;
        written = file.WriteStruct(kMain, "WindowPlacement", &current, sizeof current) && written;
    }
    return target.Store(file) && written;
}

void ProgramSettings::LoadHardwarePanel(HardwarePanelSettings& panel) {
    if (ProgLoad) panel.Load(File().Load(), &loadNotices_);
}

LoadNotices ProgramSettings::TakeLoadNotices() {
    LoadNotices notices;
    notices.swap(loadNotices_);
    return notices;
}

bool ProgramSettings::SaveHardwarePanel(const HardwarePanelSettings& panel) const {
    if (!ProgSave) return true;
    const ProfileFile target = File();
    ProfileText file;
    if (!target.Read(file)) return false;
    const bool written = panel.Save(file);
    return target.Store(file) && written;
}

void ProgramSettings::ReportSaveFailure(UserPrompt& prompt, const std::string& path) const {
    prompt.Show(kSaveFailedText + path, kSaveFailedCaption, PromptIcon::Error);
}

bool ProgramSettings::SaveOnExit(const ChannelStateMap& map, const LabelTable* labels,
                                 const WindowPlacementHook* placement, UserPrompt& prompt) {
    bool saved = SaveSettings();
    saved = SaveProgramState(map, labels, placement) && saved;
    if (!saved) ReportSaveFailure(prompt, ConfigPath);
    return saved;
}

void ProgramSettings::OpenConfiguration(const std::string& path, ChannelStateMap& map,
                                        std::unique_ptr<LabelTable>& labels,
                                        WindowPlacementHook* placement) {
    SetConfigPath(path);
    LoadSettings();
    LoadProgramState(map, labels, LabelLoad::OnOpen, placement);
}

ProgramSettings::SaveAsResult ProgramSettings::SaveConfigurationAs(
    const std::string& path, const ChannelStateMap& map, const LabelTable* labels,
    const WindowPlacementHook* placement, UserPrompt& prompt, const HardwarePanelSettings* panel) {
    if (path == ConfigPath) {
        prompt.Show(kSameFileText, kSameFileCaption);
        return SaveAsResult::SameFile;
    }
    // The whole file goes first, so sections kept by other parts travel too.
    std::error_code error;
    std::filesystem::copy_file(ConfigPath, path, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        ReportSaveFailure(prompt, path);
        return SaveAsResult::CopyFailed;
    }
    SetConfigPath(path);
    bool saved = SaveSettings();
    saved = SaveProgramState(map, labels, placement) && saved;
    if (panel != nullptr) saved = SaveHardwarePanel(*panel) && saved;
    if (!saved) {
        ReportSaveFailure(prompt, path);
        return SaveAsResult::WriteFailed;
    }
    return SaveAsResult::Saved;
}

}  // namespace ondrix
