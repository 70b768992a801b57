/*
 * Holds the program's settings record as a singleton and moves it to and from one configuration
 * file through ProfileFile and ProfileText. kKeys gives each setting's section, key and field,
 * together with its default or rule. LoadKeys and SaveKeys walk that table for either the Settings
 * group or the ProgramState group. The save paths read the file, edit the text in memory and store
 * it once, so every other section survives, and a failed read stops them before anything is
 * written. Program-state loads and saves depend on ProgLoad and ProgSave, load problems collect in
 * loadNotices_ until TakeLoadNotices, and the file path comes from a per-program registry record.
 */
#include "settings/ProgramSettings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/ErrorText.h"
#include "settings/ElectrodeNames.h"
#include "settings/HardwarePanelSettings.h"
#include "settings/LabelTable.h"
#include "settings/SettingsRegistry.h"
#include "settings/UserFolders.h"
#include "settings/WindowPlacementHook.h"

namespace ondrix {

namespace {

// Prepended to the maker-and-name string to form RegistryKey; SetConfigPath strips it again to
// reach the same registry record.
constexpr std::string_view kRegistryPrefix = "Software\\";
constexpr const char* kSameFileText = "Can't rewrite file onto itself";
constexpr const char* kSameFileCaption = "Error";
constexpr const char* kSaveFailedText = "Can't write the configuration file\n";
constexpr const char* kSaveFailedCaption = "ERROR";
constexpr const char* kStructFailedText = "Can't read ";
constexpr const char* kViewSplit = "ViewSplit";
// A ChanNames section shorter than this (as "key=value" entries with a
// terminator each) is taken as absent.
constexpr std::size_t kChanNamesMinimum = 18;

// Struct values are stored as their raw bytes in memory order, so this ties the file's numbers to
// little-endian layouts.
static_assert(std::endian::native == std::endian::little,
              "struct values are stored as little-endian bytes");

std::string Indexed(const char* prefix, int index) {
    // Indexed("Chan", 3) gives "Chan3".
    return prefix + std::to_string(index);
}

using S = ProgramSettings;
using A = AcqAndTrigSettings;
constexpr const char* kColors = S::kColors;
constexpr const char* kGeneral = S::kGeneral;
constexpr const char* kStreaming = S::kStreaming;
constexpr const char* kControl = S::kControl;
constexpr const char* kAcq = A::kSection;
constexpr KeyForm kColour = KeyForm::Colour();
constexpr KeyForm kText = KeyForm::Text(ProfileText::kTextBuffer);
constexpr KeyGroup kState = KeyGroup::ProgramState;

// Turns the field's AcqFieldLimits range, asked for with 0 as the second argument, into a
// KeyHold::Clamp at compile time, so it can be used inside the constexpr table.
constexpr KeyHold HeldTo(AcqField field) {
    const AcqFieldRange range = AcqFieldLimits(field, 0);
    return KeyHold::Clamp(range.min, range.max);
}

// Every key of the record, in the order a new file gets them. The
// acquisition block is program state: loaded and saved only as ProgLoad and
// ProgSave allow.
constexpr KeyRow<S> kKeys[] = {
    // clang-format off
    {.section = kColors, .key = "BGcolor", .field = Field<&S::BGcolor>,
     .byDefault = &S::DefaultBackground, .form = kColour},
    {.section = kColors, .key = "ColorSet", .field = Field<&S::ColorSet>, .byDefault = 2},
    {.section = kColors, .key = "ColorOne", .field = Field<&S::ColorOne>,
     .byDefault = &S::DefaultColorOne, .form = kColour},
    {.section = kColors, .key = "Color2Odd", .field = Field<&S::Color2Odd>,
     .byDefault = &S::DefaultColor2Odd, .form = kColour},
    {.section = kColors, .key = "Color2Even", .field = Field<&S::Color2Even>,
     .byDefault = &S::DefaultColor2Even, .form = kColour},
    {.section = kColors, .key = "NumColors", .field = Field<&S::NumColors>, .byDefault = 8},
    {.section = kColors, .key = "ColArSize", .field = Field<&S::ColorList>,
     .byDefault = &S::DefaultCycle, .form = KeyForm::ColourList("Color_", S::kMaxColors)},
    {.section = kColors, .key = "bBPsep", .field = Field<&S::bBPsep>, .byDefault = 0},
    {.section = kColors, .key = "BGBPcolor", .field = Field<&S::BGBPcolor>,
     .byDefault = &S::DefaultBackground, .form = kColour},
    {.section = kColors, .key = "TrigColors", .field = Field<&S::TrigColors>,
     .byDefault = &S::DefaultCycle, .form = KeyForm::Struct(sizeof(S::TrigColors))},
    {.section = kColors, .key = "TrigAct", .field = Field<&S::TrigAct>,
     .byDefault = kCurrentValue},

    {.section = kGeneral, .key = "ProgLoad", .field = Field<&S::ProgLoad>, .byDefault = 1},
    {.section = kGeneral, .key = "ProgSave", .field = Field<&S::ProgSave>, .byDefault = 1},
    {.section = kGeneral, .key = "WinLoad", .field = Field<&S::WinLoad>, .byDefault = 1},
    {.section = kGeneral, .key = "WinLoadInd", .field = Field<&S::WinLoadInd>, .byDefault = 1},

    {.section = kColors, .key = "OffsMv1", .field = Field<&S::OffsMv1>, .byDefault = 30},
    {.section = kColors, .key = "OffsMv2", .field = Field<&S::OffsMv2>, .byDefault = 80},
    {.section = kColors, .key = "OffsMv3", .field = Field<&S::OffsMv3>, .byDefault = 150},
    {.section = kColors, .key = "OffsMv4", .field = Field<&S::OffsMv4>, .byDefault = 200},
    {.section = kColors, .key = "OffsColor1", .field = Field<&S::OffsColor1>,
     .byDefault = 0x0000FF00, .form = kColour},
    {.section = kColors, .key = "OffsColor2", .field = Field<&S::OffsColor2>,
     .byDefault = 0x0000C864, .form = kColour},
    {.section = kColors, .key = "OffsColor3", .field = Field<&S::OffsColor3>,
     .byDefault = 0x0000C8C8, .form = kColour},
    {.section = kColors, .key = "OffsColor4", .field = Field<&S::OffsColor4>,
     .byDefault = 0x000096DC, .form = kColour},
    {.section = kColors, .key = "OffsColor5", .field = Field<&S::OffsColor5>,
     .byDefault = 0x000000FF, .form = kColour},
    {.section = kColors, .key = "OffsColorAnavail", .field = Field<&S::OffsColorAnavail>,
     .byDefault = &S::ButtonFaceColor, .form = kColour},
    {.section = kColors, .key = "OffsColorOff", .field = Field<&S::OffsColorOff>,
     .byDefault = 0x00646464, .form = kColour},
    {.section = kColors, .key = "OffsColorNone", .field = Field<&S::OffsColorNone>,
     .byDefault = 0x00DC6400, .form = kColour},

    {.section = kGeneral, .key = "FileFolder", .field = Field<&S::FileFolder>, .byDefault = 1},
    {.section = kGeneral, .key = "Folder", .field = Field<&S::Folder>, .byDefault = "",
     .form = kText},
    {.section = kGeneral, .key = "ExpSubFolder", .field = Field<&S::ExpSubFolder>,
     .byDefault = 1},
    {.section = kGeneral, .key = "SubjSubFolder", .field = Field<&S::SubjSubFolder>,
     .byDefault = 1},
    {.section = kGeneral, .key = "MatlabFolder", .field = Field<&S::MatlabFolder>,
     .byDefault = "", .form = kText},
    {.section = kGeneral, .key = "BdfPLUS", .field = Field<&S::BdfPLUS>, .byDefault = 1},
    {.section = kGeneral, .key = "WriteQueueMB", .field = Field<&S::WriteQueueMB>,
     .byDefault = 225, .hold = KeyHold::Clamp(S::kWriteQueueMBMin, S::kWriteQueueMBMax),
     .unit = "MB"},

    {.section = kStreaming, .key = "LslOutlet", .field = Field<&S::LslOutlet>, .byDefault = 0,
     .hold = KeyHold::Box()},
    {.section = kStreaming, .key = "LslName", .field = Field<&S::LslName>,
     .byDefault = S::kDefaultStreamName, .form = kText},
    {.section = kStreaming, .key = "LslScope", .field = Field<&S::LslScope>, .byDefault = 0,
     .hold = KeyHold::OrDefault(0, 2)},
    {.section = kStreaming, .key = "LslMarkers", .field = Field<&S::LslMarkers>, .byDefault = "",
     .form = kText},

    {.section = kControl, .key = "Enabled", .field = Field<&S::ControlEnabled>, .byDefault = 0,
     .hold = KeyHold::Box()},
    {.section = kControl, .key = "Port", .field = Field<&S::ControlPort>,
     .byDefault = S::kDefaultControlPort, .hold = KeyHold::OrDefault(0, 65535)},
    {.section = kControl, .key = "Address", .field = Field<&S::ControlAddress>,
     .byDefault = S::kDefaultControlAddress, .form = kText},
    {.section = kControl, .key = "TokenHash", .field = Field<&S::ControlTokenHash>, .byDefault = "",
     .form = kText},

    {.section = kAcq, .key = "MainTimer", .field = Field<&S::MainTimer>,
     .rule = &HeldMainTimer, .group = kState},
    {.section = kAcq, .key = "FrameLen", .field = Field<&S::AcqAndTrig, &A::FrameLen>,
     .rule = &HeldRecordLength, .group = kState},
    {.section = kAcq, .key = "PreTrig", .field = Field<&S::AcqAndTrig, &A::PreTrig>,
     .rule = &HeldPreTrigger, .group = kState},
    {.section = kAcq, .key = "PostTrig", .field = Field<&S::AcqAndTrig, &A::PostTrig>,
     .rule = &HeldPostTrigger, .group = kState},
    {.section = kAcq, .key = "TrigIdleTime", .field = Field<&S::AcqAndTrig, &A::TrigIdleTime>,
     .byDefault = 300, .hold = HeldTo(AcqField::TrigIdleTime), .unit = "ms", .group = kState},
    {.section = kAcq, .key = "AcqMode", .field = Field<&S::AcqAndTrig, &A::AcqMode>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 1), .group = kState},
    // The gate logic always took any other number as a ticked box.
    {.section = kAcq, .key = "And0", .field = Field<&S::AcqAndTrig, &A::And0>,
     .byDefault = 0, .hold = KeyHold::Box(), .group = kState},
    {.section = kAcq, .key = "And1", .field = Field<&S::AcqAndTrig, &A::And1>,
     .byDefault = 0, .hold = KeyHold::Box(), .group = kState},
    {.section = kAcq, .key = "And2", .field = Field<&S::AcqAndTrig, &A::And2>,
     .byDefault = 0, .hold = KeyHold::Box(), .group = kState},
    // Nothing uses them; they go back to the file unchanged.
    {.section = kAcq, .key = "KeyStart", .field = Field<&S::AcqAndTrig, &A::KeyStart>,
     .byDefault = 0, .group = kState},
    {.section = kAcq, .key = "KeyStop", .field = Field<&S::AcqAndTrig, &A::KeyStop>,
     .byDefault = 0, .group = kState},
    {.section = kAcq, .key = "TrigLoHi", .field = Field<&S::AcqAndTrig, &A::TrigLoHi>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "TrigHiLo", .field = Field<&S::AcqAndTrig, &A::TrigHiLo>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "Gate0Hi", .field = Field<&S::AcqAndTrig, &A::Gate0Hi>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "Gate0Lo", .field = Field<&S::AcqAndTrig, &A::Gate0Lo>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "Gate1Hi", .field = Field<&S::AcqAndTrig, &A::Gate1Hi>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "Gate1Lo", .field = Field<&S::AcqAndTrig, &A::Gate1Lo>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "Gate2Hi", .field = Field<&S::AcqAndTrig, &A::Gate2Hi>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    {.section = kAcq, .key = "Gate2Lo", .field = Field<&S::AcqAndTrig, &A::Gate2Lo>,
     .byDefault = 0, .hold = KeyHold::OrDefault(0, 0xFFFF), .group = kState},
    // clang-format on
};
// The table is checked during compilation, so a row that fails KeyTableIsSound stops the build
// instead of showing up at load time.
static_assert(KeyTableIsSound(kKeys));

}  // namespace

ProgramSettings& ProgramSettings::Instance() {
    // A function-local static is built on the first call and only once, even if several threads
    // reach it together.
    static ProgramSettings settings;
    return settings;
}

std::array<uint32_t, 16> ProgramSettings::DefaultTrigColors() {
    std::array<uint32_t, 16> colors{};
    // The 16 trigger colours repeat the first 8 entries of kDefaultCycle: index 9 gets
    // kDefaultCycle[1].
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = kDefaultCycle[i % 8];
    return colors;
}

void ProgramSettings::ResolveConfigPath(const std::string& makerAndName) {
    RegistryKey = std::string(kRegistryPrefix) + makerAndName;
    const std::filesystem::path folder =
        std::filesystem::path(UserFolders::Documents()) / kFolderName;
    std::error_code ignored;
    // The error is ignored; the default path below is built and recorded whether or not the folder
    // could be made.
    std::filesystem::create_directories(folder, ignored);
    const std::string defaultPath = (folder / kDefaultFileName).string();

    const SettingsRegistry registry(makerAndName);
    // A new registry record gets the default path at once, so the next run takes the stored-path
    // branch.
    if (!registry.Exists()) {
        registry.Create();
        registry.WriteConfigPath(defaultPath);
        ConfigPath = defaultPath;
        return;
    }
    const auto stored = registry.ReadConfigPath();
    // A record that holds no readable path is repaired with the default path.
    if (!stored) {
        registry.WriteConfigPath(defaultPath);
        ConfigPath = defaultPath;
        return;
    }
    // A stored path is used as it is, without checking that the file or its folder exists.
    ConfigPath = *stored;
}

void ProgramSettings::SetConfigPath(const std::string& path) {
    ConfigPath = path;
    // Without the prefix no registry record can be named, so the new path holds for this run only.
    if (!RegistryKey.starts_with(kRegistryPrefix)) return;
    const SettingsRegistry registry(RegistryKey.substr(kRegistryPrefix.size()));
    // Written only where the record already exists; the path holds for this
    // run either way.
    if (registry.Exists()) registry.WriteConfigPath(path);
}

std::span<const KeyRow<ProgramSettings>> ProgramSettings::Keys() {
    return kKeys;
}

void ProgramSettings::Load(const ProfileText& file, KeyGroup group) {
    // loadNotices_ goes to LoadKeys, so its messages join the list that TakeLoadNotices hands out.
    LoadKeys(Keys(), group, file, *this, &loadNotices_);
    if (group == KeyGroup::Settings) {
        // Views pick ColorList[i mod NumColors]: NumColors must stay within
        // the list, which is never empty.
        NumColors = std::clamp<int32_t>(NumColors, 1, static_cast<int32_t>(ColorList.size()));
        // Runs after the table load, so it checks the texts just read from the file.
        HoldControlTexts();
    }
}

// The control server's address is an IPv4 address and its token's digest
// one: anything else would be refused when it starts.
void ProgramSettings::HoldControlTexts() {
    in_addr parsed{};
    // inet_pton returns 1 only for a dotted IPv4 address; both 0 and -1 fall back to the default.
    if (inet_pton(AF_INET, ControlAddress.c_str(), &parsed) != 1) {
        loadNotices_.push_back(std::string(kControl) + " Address=" + ControlAddress +
                               ": not an IPv4 address; using " + kDefaultControlAddress);
        ControlAddress = kDefaultControlAddress;
    }
    // Only lower-case hex counts, so an upper-case digest of the right length is cleared as well.
    const bool digest = ControlTokenHash.size() == 64 &&
                        ControlTokenHash.find_first_not_of("0123456789abcdef") == std::string::npos;
    // An empty hash is kept without a notice; only a non-empty wrong one is cleared.
    if (!ControlTokenHash.empty() && !digest) {
        loadNotices_.push_back(std::string(kControl) +
                               " TokenHash: not a SHA-256 digest of 64 hexadecimal digits; "
                               "make a new token in the settings");
        ControlTokenHash.clear();
    }
}

bool ProgramSettings::Save(ProfileText& file, KeyGroup group) {
    if (group == KeyGroup::Settings) {
        // Only the upper bound is held on save; load holds NumColors to at least 1 as well.
        NumColors = std::min(NumColors, static_cast<int32_t>(ColorList.size()));
    }
    return SaveGroup(file, group);
}

// Unlike Save, this changes no field, which lets the const program-state save use it.
bool ProgramSettings::SaveGroup(ProfileText& file, KeyGroup group) const {
    return SaveKeys(Keys(), group, file, *this);
}

void ProgramSettings::LoadSettings() {
    // A missing or unreadable file comes back as an empty text from ProfileFile::Load.
    Load(File().Load(), KeyGroup::Settings);
}

bool ProgramSettings::SaveSettings() {
    const ProfileFile target = File();
    ProfileText file;
    // An unreadable file returns here and is never rewritten.
    if (!target.Read(file)) return false;
    const bool written = Save(file, KeyGroup::Settings);
    // Store runs even when some key was refused, so the accepted keys are still written; the
    // result is false if either step failed.
    return target.Store(file) && written;
}

bool ProgramSettings::HasChanNames() const {
    return HasChanNamesIn(File().Load());
}

bool ProgramSettings::HasChanNamesIn(const ProfileText& file) {
    std::size_t length = 0;
    // Each entry counts its length plus one for a terminator: "Chan1=A" counts 8, so two such
    // entries (16) still read as absent and three (24) do not.
    for (const auto& entry : file.ReadSection(kChanNames)) length += entry.size() + 1;
    return length >= kChanNamesMinimum;
}

void ProgramSettings::ReadChanNames(LabelTable& table) const {
    ElectrodeNames::ReadSection(File().Load(), kChanNames, table);
}

namespace {

bool WriteLabels(ProfileText& file, const LabelTable& table) {
    bool written = true;
    // Channel labels go out as Chan1, Chan2 and so on from slot 0; the ExG inputs follow as Tou1,
    // Tou2 and so on from kFirstExgSlot.
    for (int i = 1; i <= ElectrodeNames::kMaxChannels; ++i) {
        // written stays on the right of &&, so one refused label does not stop the ones after it
        // from being written.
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
    // The labels are written into the in-memory text and stored in one rewrite, not one file
    // rewrite per label.
    const bool written = WriteLabels(file, table);
    return target.Store(file) && written;
}

void ProgramSettings::ReadStruct(std::string_view section, std::string_view key, void* data,
                                 std::size_t size) const {
    if (!File().ReadStruct(section, key, data, size)) {
        // Unlike the other wrappers, a missing or corrupt struct throws an ErrorText naming the
        // key instead of returning false.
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
    // The thresholds are tried in ascending order with a strict less-than: with 30, 80, 150 and
    // 200, an offset of 80 is class 2, 199 is class 3, and anything from 200 up is 4; a negative
    // offset is class 0.
    if (offsetMv < OffsMv1) return 0;
    if (offsetMv < OffsMv2) return 1;
    if (offsetMv < OffsMv3) return 2;
    if (offsetMv < OffsMv4) return 3;
    return 4;
}

uint32_t ProgramSettings::OffsetColor(int state) const {
    // The state is the offset class plus one, so class 0 maps to OffsColor1; negative states and
    // states above 5 fall to OffsColorNone.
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
    // With ProgLoad off, map, labels and placement are all left as they were.
    if (!ProgLoad) return;
    const ProfileText file = File().Load();
    ChannelStateMap stored{};
    // MapPresent must decode to exactly the map's size with a matching sum; otherwise every
    // channel starts off.
    if (file.ReadStruct(kMain, "MapPresent", stored.data(), stored.size())) {
        map = stored;
    } else {
        map.fill(kChannelOff);
    }
    // Acquisition keys are applied after the map, from the same text, without a second file read.
    Load(file, KeyGroup::ProgramState);
    // Stored states are reduced to on or off: any channel not off becomes kChannelOnNoData.
    for (auto& cell : map) {
        if (cell != kChannelOff) cell = kChannelOnNoData;
    }

    const bool hasNames = HasChanNamesIn(file);
    // On open, the labels are cleared even when the file has no names, so names from the previous
    // file do not remain; otherwise the labels are replaced only when the file has names.
    if (when == LabelLoad::OnOpen || hasNames) {
        if (!labels) labels = std::make_unique<LabelTable>();
        labels->Clear();
        if (hasNames) ElectrodeNames::ReadSection(file, kChanNames, *labels);
    }
    if (placement) LoadWindowPlacement(*placement);
}

void ProgramSettings::LoadWindowPlacement(WindowPlacementHook& placement) {
    // Checks ProgLoad itself because it can also be called without LoadProgramState.
    if (!ProgLoad) return;
    const ProfileText file = File().Load();
    WindowPlacement stored;
    stored.length = WindowPlacement::kSize;
    // A placement that is missing or fails its length or sum check makes the window show restored
    // instead.
    if (file.ReadStruct(kMain, "WindowPlacement", &stored, sizeof stored)) {
        placement.ApplyPlacement(stored);
    } else {
        placement.ShowRestored();
    }
    const int32_t split = key_table::ReadNumber(
        file, kMain, kViewSplit, 0, KeyHold::OrDefault(0, kViewSplitMax), nullptr, &loadNotices_);
    // Only a positive split is applied; 0, the default, leaves the current split as it is.
    if (split > 0) placement.ApplyViewSplit(split);
}

bool ProgramSettings::SaveProgramState(const ChannelStateMap& map, const LabelTable* labels,
                                       const WindowPlacementHook* placement) const {
    // With ProgSave off this counts as success, so SaveOnExit and SaveConfigurationAs report no
    // error for it.
    if (!ProgSave) return true;
    const ProfileFile target = File();
    ProfileText file;
    if (!target.Read(file)) return false;
    // Every later step still runs when this struct write is refused; the && order only gathers the
    // results.
    bool written = file.WriteStruct(kMain, "MapPresent", map.data(), map.size());
    written = SaveGroup(file, KeyGroup::ProgramState) && written;
    if (labels) written = WriteLabels(file, *labels) && written;
    if (placement) {
        WindowPlacement current = placement->CurrentPlacement();
        // length is set to kSize before the bytes are dumped, whatever CurrentPlacement put there.
        current.length = WindowPlacement::kSize;
        written = file.WriteStruct(kMain, "WindowPlacement", &current, sizeof current) && written;
        const int split = placement->ViewSplit();
        // Only a split from 1 to kViewSplitMax is written; otherwise any old ViewSplit stays in
        // the file.
        if (split > 0 && split <= kViewSplitMax) {
            written = file.WriteInt(kMain, kViewSplit, split) && written;
        }
    }
    return target.Store(file) && written;
}

void ProgramSettings::LoadHardwarePanel(HardwarePanelSettings& panel) {
    // The panel reads from a single load of the file, and its notices join the same list as the
    // other loads.
    if (ProgLoad) panel.Load(File().Load(), &loadNotices_);
}

LoadNotices ProgramSettings::TakeLoadNotices() {
    LoadNotices notices;
    // swap leaves loadNotices_ empty, so each notice is handed out only once.
    notices.swap(loadNotices_);
    return notices;
}

bool ProgramSettings::SaveHardwarePanel(const HardwarePanelSettings& panel) const {
    if (!ProgSave) return true;
    const ProfileFile target = File();
    ProfileText file;
    if (!target.Read(file)) return false;
    // The panel writes into the in-memory text; the file is rewritten once, after it.
    const bool written = panel.Save(file);
    return target.Store(file) && written;
}

namespace {

ProgramSettings::SaveReport SaveFailed(ProgramSettings::SaveResult result,
                                       const std::string& path) {
    // The text ends in a newline before the path, so the path is shown on its own line.
    return {result, kSaveFailedText + path, kSaveFailedCaption, PromptIcon::Error};
}

}  // namespace

ProgramSettings::SaveReport ProgramSettings::SaveOnExit(const ChannelStateMap& map,
                                                        const LabelTable* labels,
                                                        const WindowPlacementHook* placement) {
    // Both saves run even if the first one fails; a failure is reported against ConfigPath.
    bool saved = SaveSettings();
    saved = SaveProgramState(map, labels, placement) && saved;
    if (!saved) return SaveFailed(SaveResult::WriteFailed, ConfigPath);
    return {};
}

void ProgramSettings::OpenConfiguration(const std::string& path, ChannelStateMap& map,
                                        std::unique_ptr<LabelTable>& labels,
                                        WindowPlacementHook* placement) {
    // The path is switched first, so both loads below read the new file.
    SetConfigPath(path);
    LoadSettings();
    LoadProgramState(map, labels, LabelLoad::OnOpen, placement);
}

ProgramSettings::SaveReport ProgramSettings::SaveConfigurationAs(
    const std::string& path, const ChannelStateMap& map, const LabelTable* labels,
    const WindowPlacementHook* placement, const HardwarePanelSettings* panel) {
    // Only the strings are compared, so a different spelling of the same file gets past this
    // check.
    if (path == ConfigPath) return {SaveResult::SameFile, kSameFileText, kSameFileCaption};
    // The whole file goes first, so sections kept by other parts travel too.
    std::error_code error;
    // overwrite_existing replaces any file at path; the error_code form reports a failure instead
    // of throwing.
    std::filesystem::copy_file(ConfigPath, path, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) return SaveFailed(SaveResult::CopyFailed, path);
    // ConfigPath moves to the copy before the saves, so they and all later saves go there; it
    // stays moved even if they fail.
    SetConfigPath(path);
    bool saved = SaveSettings();
    saved = SaveProgramState(map, labels, placement) && saved;
    // Unlike SaveOnExit, this also saves the hardware panel when one is given.
    if (panel != nullptr) saved = SaveHardwarePanel(*panel) && saved;
    if (!saved) return SaveFailed(SaveResult::WriteFailed, path);
    return {};
}

}  // namespace ondrix
