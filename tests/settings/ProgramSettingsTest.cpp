/*
 * Exercises the settings record's load and save paths against a scratch home folder: resolving the
 * configuration path and registry key, reading defaults, writing a complete file, round-tripping
 * every row of the key table, and holding hand-edited values to their ranges. A fixture points the
 * record at a file written from each test's text, and the test then calls a load or save entry
 * point and checks fields, or the written text through ProfileText. A fake window stands in for
 * the main window so that placement and view split can be observed. Notices pile up across loads
 * until TakeLoadNotices drains them, so tests take them after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "SettingsTestSupport.h"
#include "platform/ErrorText.h"
#include "settings/HardwarePanelSettings.h"
#include "settings/LabelTable.h"
#include "settings/ProfileValue.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsRegistry.h"
#include "settings/WindowPlacementHook.h"

namespace ondrix {
namespace {

using test::DataFile;
using test::ReadText;
using test::ScratchHome;
using test::WriteText;

// Records what the settings code applies and serves fixed values for what it reads back, so a test
// can tell whether a placement was restored, applied or left alone.
class FakeMainWindow : public WindowPlacementHook {
  public:
    // The placement reported when saving; the first test checks that its 810 comes back as right
    // after the saved file is read again.
    WindowPlacement current{0, 0, 1, -1, -1, -1, -1, 10, 20, 810, 620};
    // Stays empty until ApplyPlacement runs, so EXPECT_FALSE(window.applied) shows that no
    // placement was taken from the file.
    std::optional<WindowPlacement> applied;
    // Counts ShowRestored calls: one is expected when the file holds no placement, none when
    // ProgLoad=0 skips the program state.
    int restored = 0;

    void ApplyPlacement(const WindowPlacement& placement) override { applied = placement; }
    void ShowRestored() override { ++restored; }
    WindowPlacement CurrentPlacement() const override { return current; }
    // Read when saving; the view split test shows that 0 writes no ViewSplit key.
    int ViewSplit() const override { return split; }
    void ApplyViewSplit(int thousandths) override { appliedSplit = thousandths; }
    int split = 0;
    // Set only by ApplyViewSplit, so it stays empty when the file's split is absent or unusable.
    std::optional<int> appliedSplit;
};

// Each test gets a fresh scratch home, a default record, a zeroed channel map, no label table and
// a fresh fake window.
class ProgramSettingsTest : public ::testing::Test {
  protected:
    // A settings record on a configuration file of the given text.
    void UseFile(const std::string& text) {
        // Always Test.cfg in the scratch home, so calling UseFile again inside a loop replaces the
        // previous case's text.
        settings.ConfigPath = home.Path("Test.cfg");
        WriteText(settings.ConfigPath, text);
    }
    std::string FileText() const { return ReadText(settings.ConfigPath); }

    ScratchHome home;
    ProgramSettings settings;
    // Value-initialised, so every slot starts at zero, which tests compare against
    // ChannelStateMap{}.
    ChannelStateMap map{};
    // Null until a test or LoadProgramState creates a table; AtStart loads leave it null when the
    // ChanNames section is too short.
    std::unique_ptr<LabelTable> labels;
    FakeMainWindow window;
};

TEST_F(ProgramSettingsTest, FirstStartGivesDefaultsAndACompleteFileAtExit) {
    // Resolving prefixes the key with Software\, puts the file under Documents/Ondx in the scratch
    // home, creates that folder and stores the path in the registry file.
    settings.ResolveConfigPath("Velk\\Ondx");
    const std::string expectedPath = home.Path("Documents/Ondx/Ondrix.cfg");
    EXPECT_EQ(settings.RegistryKey, "Software\\Velk\\Ondx");
    EXPECT_EQ(settings.ConfigPath, expectedPath);
    EXPECT_TRUE(std::filesystem::is_directory(home.Path("Documents/Ondx")));
    EXPECT_EQ(SettingsRegistry("Velk\\Ondx").ReadConfigPath(), expectedPath);
    EXPECT_EQ(SettingsRegistry("Velk\\Ondx").FilePath(), home.Path("config/Velk/Ondx.conf"));

    // No file exists yet, so every key takes its default.
    settings.LoadSettings();
    EXPECT_EQ(settings.ColorSet, 2);
    EXPECT_EQ(settings.NumColors, 8);
    EXPECT_EQ(settings.ColorList,
              std::vector<uint32_t>(settings.DefaultCycle.begin(), settings.DefaultCycle.end()));
    EXPECT_EQ(settings.TrigAct, 0xFFFC);
    EXPECT_EQ(settings.TrigColors[9], settings.DefaultCycle[1]);
    EXPECT_EQ(settings.OffsColorAnavail, settings.ButtonFaceColor);

    // Filling with 9 shows that a load without a stored map clears every slot instead of leaving
    // old values.
    map.fill(9);
    settings.LoadProgramState(map, labels, ProgramSettings::LabelLoad::AtStart, &window);
    EXPECT_EQ(map, ChannelStateMap{});
    EXPECT_EQ(labels, nullptr);
    // With no placement in the file the window is shown restored once and nothing is applied.
    EXPECT_EQ(window.restored, 1);
    EXPECT_FALSE(window.applied);

    // Saving on exit writes the whole file; it must match FreshExit.cfg byte for byte.
    const ProgramSettings::SaveReport report = settings.SaveOnExit(map, labels.get(), &window);
    EXPECT_TRUE(report.Saved());
    EXPECT_TRUE(report.text.empty());
    EXPECT_EQ(ReadText(expectedPath), ReadText(DataFile("FreshExit.cfg")));

    // The saved file reads back to the same record.
    ProgramSettings again;
    again.ConfigPath = expectedPath;
    again.LoadSettings();
    std::unique_ptr<LabelTable> noLabels;
    ChannelStateMap mapAgain{};
    // The same window is reused, so applied now comes from the placement saved out of
    // window.current.
    again.LoadProgramState(mapAgain, noLabels, ProgramSettings::LabelLoad::AtStart, &window);
    EXPECT_EQ(again.ColorList, settings.ColorList);
    EXPECT_EQ(again.TrigColors, settings.TrigColors);
    EXPECT_EQ(again.AcqAndTrig, settings.AcqAndTrig);
    EXPECT_EQ(window.applied->right, 810);
    // The loaded placement carries kSize as its length; the view split test builds its expected
    // placement the same way.
    EXPECT_EQ(window.applied->length, WindowPlacement::kSize);
}

// A file written from the defaults holds every key of the table once, each
// section in the table's order, and nothing else.
TEST_F(ProgramSettingsTest, AFileWrittenFromDefaultsHoldsEveryKeyOnceInTheTablesOrder) {
    // Both key groups go into one ProfileText, so its serialised text should hold every row of the
    // table.
    ProfileText file;
    ASSERT_TRUE(settings.Save(file, KeyGroup::Settings));
    ASSERT_TRUE(settings.Save(file, KeyGroup::ProgramState));

    std::vector<std::string> sections;
    std::map<std::string, std::vector<std::string>> keys;
    // Builds the expected layout: sections in order of first appearance, keys in row order, and a
    // ColourList row adds one key per ColorList entry, named by its entries prefix plus the index,
    // e.g. indices 0 to 7 for the default 8 colours.
    for (const auto& row : ProgramSettings::Keys()) {
        if (keys.find(row.section) == keys.end()) sections.push_back(row.section);
        keys[row.section].push_back(row.key);
        if (row.form.kind == KeyForm::Kind::ColourList) {
            for (std::size_t i = 0; i < settings.ColorList.size(); ++i) {
                keys[row.section].push_back(row.form.entries + std::to_string(i));
            }
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"Colors", "General", "Streaming", "Control",
                                                  "AcqAndTrig"}));

    std::vector<std::string> written;
    std::map<std::string, std::vector<std::string>> writtenKeys;
    std::istringstream text(file.Serialise());
    // A line starting with [ opens a section named by the text between the brackets; any other
    // non-empty line is a key, taken up to its first '='.
    for (std::string line; std::getline(text, line);) {
        if (line.empty()) continue;
        if (line.starts_with("[")) {
            written.push_back(line.substr(1, line.size() - 2));
        } else {
            // A key line before any section header fails the test.
            ASSERT_FALSE(written.empty()) << line;
            writtenKeys[written.back()].push_back(line.substr(0, line.find('=')));
        }
    }
    EXPECT_EQ(written, sections);
    // Comparing whole per-section lists means a duplicate, missing, extra or reordered key fails.
    EXPECT_EQ(writtenKeys, keys);
}

// Every key the table holds, set away from its default as a hand-edited
// file could have it and as its hold keeps it.
void SetAwayFromDefaults(ProgramSettings& s) {
    // Rows are counted from 1 so each key gets a different number.
    int place = 0;
    for (const auto& row : ProgramSettings::Keys()) {
        ++place;  // no two keys get the same value
        int32_t number = 100 + place;
        if (row.hold.kind == KeyHold::Kind::Range) {
            // A range hold maps place into low + 1 ... high, e.g. low 0, high 2, place 7 gives 0 +
            // 1 + 7 % 2 = 2.
            number = row.hold.low + 1 + place % (row.hold.high - row.hold.low);
        } else if (row.hold.kind == KeyHold::Kind::Box) {
            number = 1;
        }
        // Each variant alternative's of() yields a mutable reference to its member, and the
        // member's type picks how it is set.
        std::visit(
            [&](auto field) {
                auto& value = field.of(s);
                using T = std::remove_cvref_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    value = "/data/set " + std::to_string(place);
                } else if constexpr (std::is_same_v<T, std::array<uint32_t, 16>>) {
                    // Every one of the 16 entries gets a different value.
                    for (std::size_t i = 0; i < value.size(); ++i) value[i] = 0x00102030u + i;
                } else if constexpr (std::is_same_v<T, std::vector<uint32_t>>) {
                    value = {0x000A0B0C, 0x000D0E0F, 0x00101112};
                } else if constexpr (std::is_same_v<T, uint32_t>) {
                    // Multiplying by place keeps each 32-bit colour key distinct from the others.
                    value = 0x00010203u * static_cast<uint32_t>(place);
                } else {
                    value = static_cast<T>(number);
                }
            },
            row.field);
    }
    // Keys that depend on others.
    s.NumColors = 2;  // within the three colours
    // PreTrig plus PostTrig equals FrameLen, 200 + 300 = 500, the relation the acquisition test
    // shows Normalise restores.
    s.AcqAndTrig.FrameLen = 500;
    s.AcqAndTrig.PreTrig = 200;
    s.AcqAndTrig.PostTrig = 300;
    s.MainTimer = 100;
    // Texts held to a form.
    s.ControlAddress = "10.1.2.3";
    // 64 hexadecimal digits, the form the control test accepts for the digest.
    s.ControlTokenHash = std::string(64, 'e');
}

// What is saved loads back into a fresh record field for field, through the
// same loads and saves the program uses at start and exit.
TEST_F(ProgramSettingsTest, SavedSettingsLoadBackIntoAFreshRecordFieldForField) {
    // An empty file, so the saves below write every key themselves.
    UseFile("");
    SetAwayFromDefaults(settings);
    ASSERT_TRUE(settings.SaveSettings());
    // No label table, so no ChanNames are written.
    ASSERT_TRUE(settings.SaveProgramState(map, nullptr));

    ProgramSettings read;
    read.ConfigPath = settings.ConfigPath;
    read.LoadSettings();
    read.LoadProgramState(map, labels, ProgramSettings::LabelLoad::AtStart);
    // No notice: every value set above passes its hold on loading.
    EXPECT_EQ(read.TakeLoadNotices(), LoadNotices{});

    ProgramSettings defaults;
    // Empty.cfg is never written, so this record holds only defaults.
    defaults.ConfigPath = home.Path("Empty.cfg");
    defaults.LoadSettings();
    defaults.LoadProgramState(map, labels, ProgramSettings::LabelLoad::AtStart);

    for (const auto& row : ProgramSettings::Keys()) {
        std::visit(
            [&](auto field) {
                // in() gives read access to the member; comparing the members shows each key
                // survives the save and load.
                EXPECT_TRUE(field.in(read) == field.in(settings)) << row.key;
                // Else the key shows nothing here.
                EXPECT_FALSE(field.in(settings) == field.in(defaults)) << row.key;
            },
            row.field);
    }
}

TEST_F(ProgramSettingsTest, TrigColorsFallBackWhenTheStructValueIsBroken) {
    std::array<uint32_t, 16> custom{};
    for (std::size_t i = 0; i < custom.size(); ++i) custom[i] = 0x00010203u * (i + 1);
    // Encodes the 16 custom colours, 64 bytes, into the text form the file stores.
    const std::string good = ProfileValue::EncodeStruct(custom.data(), sizeof custom);
    std::string badSum = good;
    // Only the last character changes, toggled between '0' and '1', making badSum, which must be
    // rejected.
    badSum.back() = badSum.back() == '0' ? '1' : '0';

    struct Case {
        std::string value;
        bool custom;
    };
    // The cases drop one byte before the final two characters, prepend 8 extra characters, or
    // leave the value empty; all must be rejected.
    const Case cases[] = {
        {good, true},
        {badSum, false},
        {good.substr(0, good.size() - 4) + good.substr(good.size() - 2), false},  // 63 bytes
        {good.substr(0, 8) + good, false},                                        // too long
        {"", false},
    };
    for (const auto& c : cases) {
        UseFile("[Colors]\nTrigColors=" + c.value + "\n");
        // Zeroing before each load shows that a rejected value is replaced by defaults rather than
        // left as it was.
        settings.TrigColors.fill(0);
        settings.LoadSettings();
        for (std::size_t i = 0; i < 16; ++i) {
            // The fallback cycles the 8 default colours through all 16 entries, so entry 9 gets
            // DefaultCycle[1].
            EXPECT_EQ(settings.TrigColors[i], c.custom ? custom[i] : settings.DefaultCycle[i % 8])
                << c.value << " entry " << i;
        }
    }
}

TEST_F(ProgramSettingsTest, ColourListIsBroughtBackIntoItsInvariantOnReading) {
    struct Case {
        const char* keys;
        std::size_t entries;
        int numColors;
        bool refilled;  // from the defaults, not from the file
    };
    // A missing ColArSize keeps 8 entries and still reads Color_1; zero, negative or non-numeric
    // sizes refill all 8 from the defaults; a huge size is cut to kMaxColors. NumColors is held to
    // 1 ... list size, e.g. 10 with 8 entries gives 8, and 0 or -5 gives 1.
    const Case cases[] = {
        {"", 8, 8, false},
        {"NumColors=10\n", 8, 8, false},
        {"ColArSize=3\nNumColors=2\n", 3, 2, false},
        {"ColArSize=3\nNumColors=0\n", 3, 1, false},
        {"ColArSize=3\nNumColors=-5\n", 3, 1, false},
        {"ColArSize=0\nNumColors=5\n", 8, 5, true},
        {"ColArSize=-4\nNumColors=0\n", 8, 1, true},
        {"ColArSize=junk\nNumColors=12\n", 8, 8, true},
        {"ColArSize=2000000000\nNumColors=3\n", ProgramSettings::kMaxColors, 3, false},
    };
    for (const auto& c : cases) {
        // Color_1=77 is the only colour entry in the file, so entry 0 and every other entry come
        // from the default cycle.
        UseFile(std::string("[Colors]\nColorSet=2\nColor_1=77\n") + c.keys);
        settings.LoadSettings();
        ASSERT_EQ(settings.ColorList.size(), c.entries) << c.keys;
        EXPECT_EQ(settings.NumColors, c.numColors) << c.keys;
        // Entries not in the file cycle through the defaults.
        EXPECT_EQ(settings.ColorList[0], settings.DefaultCycle[0]) << c.keys;
        EXPECT_EQ(settings.ColorList[1], c.refilled ? settings.DefaultCycle[1] : 77u) << c.keys;
        // Only the huge size gives more than 9 entries; entry 9 cycles to DefaultCycle[1] because
        // 9 % 8 = 1.
        if (c.entries > 9) {
            EXPECT_EQ(settings.ColorList[9], settings.DefaultCycle[1]) << c.keys;
        }
    }
}

TEST_F(ProgramSettingsTest, NumColorsAboveTheListIsSavedAsTheListSize) {
    UseFile("");
    settings.NumColors = 10;
    ASSERT_EQ(settings.ColorList.size(), 8u);
    EXPECT_TRUE(settings.SaveSettings());
    // Saving also corrects the record: 10 with 8 entries becomes 8 in both the record and the
    // file.
    EXPECT_EQ(settings.NumColors, 8);
    const ProfileText file(FileText());
    EXPECT_EQ(file.ReadInt("Colors", "NumColors", 0), 8);
    EXPECT_EQ(file.ReadInt("Colors", "ColArSize", 0), 8);

    // A three-entry list with NumColors 2 is kept as it is through save and load.
    settings.ColorList = {1, 2, 3};
    settings.NumColors = 2;
    EXPECT_TRUE(settings.SaveSettings());
    settings.LoadSettings();
    EXPECT_EQ(settings.ColorList, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(settings.NumColors, 2);
}

TEST_F(ProgramSettingsTest, ChanNamesNeedEighteenCharactersOfSectionText) {
    struct Case {
        const char* section;
        bool present;
    };
    // The comments give each section's text length; 18 characters are needed, e.g. "Chan1=Fp1"
    // plus its line end is 10. The last case shows the section name matches regardless of case.
    const Case cases[] = {
        {"", false},
        {"[ChanNames]\n", false},
        {"[ChanNames]\nChan1=Fp1\n", false},           // 10
        {"[ChanNames]\nChan1=Fp1\nTou1=E\n", false},   // 10 + 7
        {"[ChanNames]\nChan1=Fp1\nTou1=EO\n", true},   // 10 + 8
        {"[channames]\nChan1=Fp1\nChan2=F3\n", true},  // 10 + 9
    };
    for (const auto& c : cases) {
        UseFile(c.section);
        EXPECT_EQ(settings.HasChanNames(), c.present) << c.section;
    }
}

TEST_F(ProgramSettingsTest, ChanNamesAreCutToSixCharactersAndRoundTrip) {
    // Chan1 ... Chan256 fill slots 0 ... 255 and Tou8 fills slot 263 (256 + 7); Chan257 has no
    // slot; names are cut to six characters.
    UseFile("[ChanNames]\nChan1=Electrode\nChan256=Last\nTou8=EXG8\nChan257=Nope\n");
    LabelTable table;
    // Slot 5 ends empty, so reading replaces the whole table rather than merging into it.
    table.SetLabel(5, "old");
    settings.ReadChanNames(table);
    EXPECT_EQ(table.Label(0), "Electr");
    EXPECT_EQ(table.Label(5), "");
    EXPECT_EQ(table.Label(255), "Last");
    EXPECT_EQ(table.Label(263), "EXG8");
    EXPECT_EQ(table.Label(256), "");

    LabelTable written;
    written.SetLabel(0, "Fp1");
    written.SetLabel(63, "Oz");
    written.SetLabel(256, "EOGL");
    written.SetLabel(400, "NotKept");  // slots above the EXG inputs have no key
    ASSERT_TRUE(settings.WriteChanNames(written));
    const ProfileText file(FileText());
    // 256 Chan keys and 8 Tou keys, empty ones included, plus Chan257 from the earlier text, which
    // writing leaves in place.
    EXPECT_EQ(file.ReadSection("ChanNames").size(), 264u + 1);  // Chan257 stays as it was
    // An empty label is written as an empty value, not left out.
    EXPECT_EQ(file.ReadString("ChanNames", "Chan2", "missing"), "");
    LabelTable back;
    settings.ReadChanNames(back);
    // Slot 400 has no key, so it is cleared before comparing with what the file returns.
    written.SetLabel(400, "");
    EXPECT_EQ(back, written);
}

TEST_F(ProgramSettingsTest, LabelsAtStartNeedTheSectionButOpenAlwaysClearsThem) {
    for (const auto when :
         {ProgramSettings::LabelLoad::AtStart, ProgramSettings::LabelLoad::OnOpen}) {
        // A 10-character section, below the 18 that AtStart needs.
        UseFile("[ChanNames]\nChan1=Fp1\n");
        labels.reset();
        settings.LoadProgramState(map, labels, when);
        if (when == ProgramSettings::LabelLoad::AtStart) {
            EXPECT_EQ(labels, nullptr);
        } else {
            ASSERT_NE(labels, nullptr);
            // OnOpen always makes a table and clears it, even though the short section is not
            // read.
            EXPECT_EQ(*labels, LabelTable());
        }

        labels = std::make_unique<LabelTable>();
        labels->SetLabel(3, "Cz");
        settings.LoadProgramState(map, labels, when);
        // AtStart leaves an existing table untouched when the section is short; OnOpen clears it.
        EXPECT_EQ(labels->Label(3), when == ProgramSettings::LabelLoad::AtStart ? "Cz" : "");

        // Now 19 characters, enough for both modes to read; slot 3 is cleared by the read in both.
        UseFile("[ChanNames]\nChan1=Fp1\nChan2=Fp2\n");
        settings.LoadProgramState(map, labels, when);
        EXPECT_EQ(labels->Label(1), "Fp2");
        EXPECT_EQ(labels->Label(3), "");
    }
}

TEST_F(ProgramSettingsTest, StoredChannelMapLoadsEveryUsedChannelAsOnWithoutData) {
    ChannelStateMap stored{};
    stored[0] = 1;
    stored[1] = 2;
    stored[2] = 3;
    stored[3] = 4;
    stored[4] = 5;
    stored[5] = 255;
    stored[300] = 17;
    // Encodes the whole map, one byte per slot, including the odd states 255 and 17.
    const std::string value = ProfileValue::EncodeStruct(stored.data(), stored.size());

    struct Case {
        std::string text;
        bool loaded;
    };
    // Dropping the first two characters shortens the value by one byte, and replacing them with FF
    // alters it; both must be rejected, as must a missing key.
    const Case cases[] = {
        {"[Main]\nMapPresent=" + value + "\n", true},
        {"[Main]\nMapPresent=" + value.substr(2) + "\n", false},
        {"[Main]\nMapPresent=FF" + value.substr(2) + "\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        UseFile(c.text);
        // The map is prefilled as on, so a rejected or missing value shows up as every slot ending
        // off.
        map.fill(kChannelOnNoData);
        settings.LoadProgramState(map, labels, ProgramSettings::LabelLoad::AtStart);
        for (int i = 0; i < kChannelPositions; ++i) {
            // Any nonzero stored state, 255 and 17 included, loads as on without data.
            const bool on = c.loaded && stored[static_cast<std::size_t>(i)] != 0;
            ASSERT_EQ(map[static_cast<std::size_t>(i)], on ? kChannelOnNoData : kChannelOff)
                << "slot " << i;
        }
    }
}

TEST_F(ProgramSettingsTest, AcquisitionBlockKeepsKeysAndIsStoredAsThePageLeavesIt) {
    UseFile(
        "[AcqAndTrig]\nMainTimer=40\nFrameLen=500\nPostTrig=300\nKeyStart=17\nKeyStop=-3\n"
        "AcqMode=5\nTrigLoHi=1\nGate0Hi=1\nGate1Lo=65535\n");
    // Loading keeps values as read: PreTrig stays 0 even though FrameLen minus PostTrig is 200.
    settings.LoadProgramState(map, labels, ProgramSettings::LabelLoad::AtStart);
    EXPECT_EQ(settings.MainTimer, 40);
    EXPECT_EQ(settings.AcqAndTrig.KeyStart, 17);
    EXPECT_EQ(settings.AcqAndTrig.KeyStop, -3);
    EXPECT_EQ(settings.AcqAndTrig.PreTrig, 0);
    EXPECT_EQ(settings.AcqAndTrig.TrigIdleTime, 300);

    settings.AcqAndTrig.Normalise();  // what the page stores on Apply
    ASSERT_TRUE(settings.SaveProgramState(map, nullptr));
    const ProfileText file(FileText());
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "KeyStart", 0), 17);
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "KeyStop", 0), -3);
    // Normalise rewrites values the page does not keep: AcqMode 5 is stored as 0, Gate0Hi 1 as 0,
    // and PreTrig becomes 500 - 300 = 200.
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "AcqMode", -1), 0);
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "TrigLoHi", -1), 1);
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "Gate0Hi", -1), 0);
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "Gate1Lo", -1), 65534);  // bit 0 starts
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "PreTrig", -1), 200);
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "MainTimer", -1), 40);
    // No labels were given, so no ChanNames key is written.
    EXPECT_FALSE(file.Find("ChanNames", "Chan1"));
}

TEST_F(ProgramSettingsTest, ProgLoadAndProgSaveGateTheProgramState) {
    UseFile(
        "[General]\nProgLoad=0\nProgSave=0\n[Colors]\nBGcolor=5\n"
        "[AcqAndTrig]\nFrameLen=500\n[ChanNames]\nChan1=Fp1\nChan2=Fp2\n");
    const std::string path = settings.ConfigPath;
    // Cleared so that OpenConfiguration must set the path itself.
    settings.ConfigPath.clear();
    map.fill(kChannelOnNoData);
    labels = std::make_unique<LabelTable>();
    labels->SetLabel(0, "Keep");

    // With ProgLoad=0 only the settings load: BGcolor comes from the file, but the map, labels,
    // FrameLen (left at 2000 rather than 500) and window stay as they were.
    settings.OpenConfiguration(path, map, labels, &window);
    EXPECT_EQ(settings.ConfigPath, path);
    EXPECT_EQ(settings.BGcolor, 5u);
    EXPECT_EQ(map[10], kChannelOnNoData);
    EXPECT_EQ(labels->Label(0), "Keep");
    EXPECT_EQ(settings.AcqAndTrig.FrameLen, 2000);
    EXPECT_EQ(window.restored, 0);
    EXPECT_FALSE(window.applied);

    const std::string before = FileText();
    // With ProgSave=0 the save reports success yet the file text is unchanged.
    EXPECT_TRUE(settings.SaveProgramState(map, labels.get(), &window));
    EXPECT_EQ(FileText(), before);
}

// The split between traces and control panels travels with the placement:
// saved when the window knows one, restored when the file holds a usable one,
// and a hand-edited value outside 1 ... 1000 is noted and left unused.
TEST_F(ProgramSettingsTest, TheViewSplitIsKeptBesideTheWindowPlacement) {
    struct Case {
        const char* text;
        std::optional<int> applied;
        bool noted;
    };
    // 640 and 1000 are applied; a missing key or 0 leaves the split alone silently; 5000 and -3
    // are noted and not applied.
    const Case cases[] = {
        {"[Main]\nViewSplit=640\n", 640, false},
        {"[Main]\nViewSplit=1000\n", 1000, false},
        {"[Main]\n", std::nullopt, false},
        {"[Main]\nViewSplit=0\n", std::nullopt, false},
        {"[Main]\nViewSplit=5000\n", std::nullopt, true},
        {"[Main]\nViewSplit=-3\n", std::nullopt, true},
    };
    for (const Case& c : cases) {
        UseFile(c.text);
        // A fresh window per case, so appliedSplit reflects only this load.
        FakeMainWindow fresh;
        settings.LoadWindowPlacement(fresh);
        EXPECT_EQ(fresh.appliedSplit, c.applied) << c.text;
        // None of these files holds a placement, so each load shows the window restored once.
        EXPECT_EQ(fresh.restored, 1) << c.text;
        EXPECT_EQ(settings.TakeLoadNotices().size(), c.noted ? 1u : 0u) << c.text;
    }

    UseFile("");
    window.split = 0;
    ASSERT_TRUE(settings.SaveProgramState(map, nullptr, &window));
    // Load() rereads the file, so the check sees what the save wrote.
    EXPECT_FALSE(settings.File().Load().Find("Main", "ViewSplit"));
    window.split = 705;
    ASSERT_TRUE(settings.SaveProgramState(map, nullptr, &window));
    FakeMainWindow next;
    settings.LoadWindowPlacement(next);
    EXPECT_EQ(next.appliedSplit, 705);
    WindowPlacement placed = window.current;
    // The saved placement comes back with length set to kSize.
    placed.length = WindowPlacement::kSize;
    EXPECT_EQ(next.applied, placed);
}

TEST_F(ProgramSettingsTest, SaveAsOntoTheCurrentFileIsRefused) {
    UseFile("[Colors]\nBGcolor=5\n");
    settings.BGcolor = 9;
    const HardwarePanelSettings panel{1, 4, 0, 2};
    const ProgramSettings::SaveReport report =
        settings.SaveConfigurationAs(settings.ConfigPath, map, nullptr, nullptr, &panel);
    EXPECT_EQ(report.result, ProgramSettings::SaveResult::SameFile);
    EXPECT_EQ(report.text, "Can't rewrite file onto itself");
    EXPECT_EQ(report.caption, "Error");
    // Caption "Error" with no icon, unlike the write failures below, which use "ERROR" and the
    // error icon.
    EXPECT_EQ(report.icon, PromptIcon::None);
    EXPECT_EQ(FileText(), "[Colors]\nBGcolor=5\n");
}

TEST_F(ProgramSettingsTest, SaveAsCarriesOtherSectionsAndSwitchesToTheCopy) {
    settings.ResolveConfigPath("Velk\\Ondx");
    WriteText(settings.ConfigPath, "[View1]\nScale=50\n[Colors]\nBGcolor=5\n");
    const std::string original = settings.ConfigPath;
    settings.BGcolor = 9;
    settings.AcqAndTrig.KeyStart = 4;
    const std::string copy = home.Path("copy.cfg");
    // The target's old text must be replaced completely; its Old section is gone afterwards.
    WriteText(copy, "[Old]\nGone=1\n");

    const HardwarePanelSettings panel{1, 4, 0, 2};
    const ProgramSettings::SaveReport report =
        settings.SaveConfigurationAs(copy, map, nullptr, &window, &panel);
    EXPECT_EQ(report.result, ProgramSettings::SaveResult::Saved);
    EXPECT_TRUE(report.text.empty());
    EXPECT_EQ(settings.ConfigPath, copy);
    EXPECT_EQ(SettingsRegistry("Velk\\Ondx").ReadConfigPath(), copy);
    const ProfileText file(ReadText(copy));
    EXPECT_EQ(file.ReadInt("View1", "Scale", 0), 50);
    EXPECT_EQ(file.ReadInt("Colors", "BGcolor", 0), 9);
    EXPECT_EQ(file.ReadInt("AcqAndTrig", "KeyStart", 0), 4);
    HardwarePanelSettings back;
    back.Load(file);
    EXPECT_EQ(back, panel);
    EXPECT_FALSE(file.Find("Old", "Gone"));
    EXPECT_EQ(ReadText(original), "[View1]\nScale=50\n[Colors]\nBGcolor=5\n");
}

TEST_F(ProgramSettingsTest, FailedSavesAreToldOnceAndLeaveThePathAlone) {
    std::vector<ProgramSettings::SaveReport> reports;
    // Current file missing: nothing to copy.
    settings.ConfigPath = home.Path("missing.cfg");
    // The current file is missing, so the copy fails, no target is created and the path is kept.
    reports.push_back(settings.SaveConfigurationAs(home.Path("b.cfg"), map, nullptr, nullptr));
    EXPECT_EQ(reports.back().result, ProgramSettings::SaveResult::CopyFailed);
    EXPECT_EQ(settings.ConfigPath, home.Path("missing.cfg"));
    EXPECT_FALSE(std::filesystem::exists(home.Path("b.cfg")));

    // Target folder missing.
    UseFile("[Colors]\nBGcolor=5\n");
    reports.push_back(
        settings.SaveConfigurationAs(home.Path("no/such/b.cfg"), map, nullptr, nullptr));
    EXPECT_EQ(reports.back().result, ProgramSettings::SaveResult::CopyFailed);
    EXPECT_EQ(settings.ConfigPath, home.Path("Test.cfg"));

    // At exit, into a folder that is gone: many writes fail, one message.
    settings.ConfigPath = home.Path("gone/Ondrix.cfg");
    labels = std::make_unique<LabelTable>();
    // Every write into the missing folder fails, yet a single report comes back.
    reports.push_back(settings.SaveOnExit(map, labels.get(), &window));
    EXPECT_EQ(reports.back().result, ProgramSettings::SaveResult::WriteFailed);

    for (const auto& report : reports) {
        EXPECT_FALSE(report.Saved());
        // All three failures share this first line; the checks below show the text also names the
        // path that failed.
        EXPECT_TRUE(report.text.starts_with("Can't write the configuration file\n")) << report.text;
        EXPECT_EQ(report.caption, "ERROR");
        EXPECT_EQ(report.icon, PromptIcon::Error);
    }
    EXPECT_NE(reports[1].text.find("no/such/b.cfg"), std::string::npos);
    EXPECT_NE(reports[2].text.find("gone/Ondrix.cfg"), std::string::npos);
}

TEST_F(ProgramSettingsTest, OffsetClassesAndColoursFollowTheLoadedSettings) {
    UseFile(
        "[Colors]\nOffsMv1=10\nOffsMv2=20\nOffsMv3=40\nOffsMv4=80\nOffsColor1=1\nOffsColor2=2\n"
        "OffsColor3=3\nOffsColor4=4\nOffsColor5=5\nOffsColorOff=100\nOffsColorNone=200\n");
    settings.LoadSettings();

    // OffsMv1 ... OffsMv4 (10, 20, 40, 80) are lower bounds of classes 1 ... 4; anything below 10,
    // negatives included, is class 0, and 80 or more is class 4.
    const std::pair<int, int> classes[] = {{-5, 0}, {0, 0},  {9, 0},  {10, 1}, {19, 1},    {20, 2},
                                           {39, 2}, {40, 3}, {79, 3}, {80, 4}, {100000, 4}};
    for (const auto& [mv, expected] : classes) {
        EXPECT_EQ(settings.OffsetClass(mv), expected) << mv;
    }
    // State 0 takes OffsColorOff, states 1 ... 5 take OffsColor1 ... OffsColor5, and any other
    // state (6, 255, -1) takes OffsColorNone.
    const std::pair<int, uint32_t> colors[] = {{0, 100u}, {1, 1u},     {3, 3u},   {5, 5u},
                                               {6, 200u}, {255, 200u}, {-1, 200u}};
    for (const auto& [state, expected] : colors) {
        EXPECT_EQ(settings.OffsetColor(state), expected) << state;
    }
}

TEST_F(ProgramSettingsTest, HardwarePanelKeysReadWithTheirLimits) {
    struct Case {
        const char* keys;
        HardwarePanelSettings expected;
    };
    // Fields read in the order Touch, Modules, TrigDec, DecIdx; with no keys the panel is 0, 2, 0,
    // 0, and Touch=3, TrigDec=-1 and DecIdx=6 or -1 each fall back to 0.
    const Case cases[] = {
        {"", {0, 2, 0, 0}},
        {"Touch=1\nModules=7\nTrigDec=1\nDecIdx=3\n", {1, 7, 1, 3}},
        {"Touch=2\nTrigDec=2\nDecIdx=5\n", {2, 2, 2, 5}},
        {"Touch=3\nTrigDec=-1\nDecIdx=6\n", {0, 2, 0, 0}},
        {"DecIdx=-1\n", {0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        UseFile(std::string("[Main]\n") + c.keys);
        HardwarePanelSettings panel;
        settings.LoadHardwarePanel(panel);
        EXPECT_EQ(panel, c.expected) << c.keys;
    }

    // With ProgLoad=0 the Modules=7 in the file is ignored and the panel gets 0, 2, 1, 0, which
    // differs from the no-key result in its third field.
    UseFile("[General]\nProgLoad=0\n[Main]\nModules=7\n");
    settings.LoadSettings();
    HardwarePanelSettings notLoaded;
    settings.LoadHardwarePanel(notLoaded);
    EXPECT_EQ(notLoaded, (HardwarePanelSettings{0, 2, 1, 0}));

    // ProgSave must be on for the panel to be written, and ProgLoad on for it to be read back.
    settings.ProgSave = 1;
    ASSERT_TRUE(settings.SaveHardwarePanel({1, 4, 0, 2}));
    settings.ProgLoad = 1;
    HardwarePanelSettings back;
    settings.LoadHardwarePanel(back);
    EXPECT_EQ(back, (HardwarePanelSettings{1, 4, 0, 2}));
}

// The panel's keys hold to what the panel accepts; both loads note what they
// changed until the notices are taken.
TEST_F(ProgramSettingsTest, HandEditedPanelKeysAreHeldToThePanelsRangesAndNoted) {
    struct Case {
        const char* keys;
        HardwarePanelSettings expected;
        std::vector<std::string> notices;
    };
    // Modules is held to 0 ... 76 and goes to the nearer end; Touch and TrigDec (0 ... 2) and
    // DecIdx (0 ... 5) fall back to 0 on either side; a non-number takes the default, 2 for
    // Modules. Each notice reads section, key=value as written, reason and the value used.
    const Case cases[] = {
        {"Modules=0\nTouch=0\nTrigDec=0\nDecIdx=0\n", {0, 0, 0, 0}, {}},
        {"Modules=76\n", {0, 76, 0, 0}, {}},
        {"Modules=-1\n", {0, 0, 0, 0}, {"Main Modules=-1: outside 0 ... 76; using 0"}},
        {"Modules=99999999999\n",
         {0, 76, 0, 0},
         {"Main Modules=99999999999: outside 0 ... 76; using 76"}},
        {"Modules=many\n", {0, 2, 0, 0}, {"Main Modules=many: not a number; using 2"}},
        {"Touch=-1\nTrigDec=99999999999\nDecIdx=abc\n",
         {0, 2, 0, 0},
         {"Main Touch=-1: outside 0 ... 2; using 0",
          "Main TrigDec=99999999999: outside 0 ... 2; using 0",
          "Main DecIdx=abc: not a number; using 0"}},
        {"DecIdx=6\n", {0, 2, 0, 0}, {"Main DecIdx=6: outside 0 ... 5; using 0"}},
    };
    for (const auto& c : cases) {
        UseFile(std::string("[Main]\n") + c.keys);
        HardwarePanelSettings panel;
        settings.LoadHardwarePanel(panel);
        EXPECT_EQ(panel, c.expected) << c.keys;
        EXPECT_EQ(settings.TakeLoadNotices(), c.notices) << c.keys;
    }

    // Notices from two different loads accumulate in call order until taken, and a second take is
    // empty.
    UseFile("[Main]\nModules=-1\n[AcqAndTrig]\nFrameLen=100\n");
    HardwarePanelSettings panel;
    settings.LoadHardwarePanel(panel);
    settings.LoadProgramState(map, labels, ProgramSettings::LabelLoad::AtStart);
    // A FrameLen of 100 is raised to 125, with a notice giving the reason.
    EXPECT_EQ(settings.AcqAndTrig.FrameLen, 125);
    EXPECT_EQ(settings.TakeLoadNotices(),
              (LoadNotices{"Main Modules=-1: outside 0 ... 76; using 0",
                           "AcqAndTrig FrameLen=100: records must hold whole samples at every "
                           "rate; using 125 ms"}));
    EXPECT_TRUE(settings.TakeLoadNotices().empty());
}

// However many digits a hand-edited queue size has, it goes to the end of
// the range on its side, and the notice names the value as written.
TEST_F(ProgramSettingsTest, HugeQueueSizesAreHeldToTheEndOnTheirSide) {
    struct Case {
        const char* value;
        int32_t used;
        std::vector<std::string> notices;
    };
    // Values beyond the 64-bit range on either side still go to the nearer end of 8 ... 4096, and
    // the notice repeats the digits as written.
    const Case cases[] = {
        {"512", 512, {}},
        {"9999999999999999999",
         4096,
         {"General WriteQueueMB=9999999999999999999: outside 8 ... 4096; using 4096 MB"}},
        {"18446744073709551617",
         4096,
         {"General WriteQueueMB=18446744073709551617: outside 8 ... 4096; using 4096 MB"}},
        {"-9999999999999999999",
         8,
         {"General WriteQueueMB=-9999999999999999999: outside 8 ... 4096; using 8 MB"}},
    };
    for (const Case& c : cases) {
        UseFile(std::string("[General]\nWriteQueueMB=") + c.value + "\n");
        settings.LoadSettings();
        EXPECT_EQ(settings.WriteQueueMB, c.used) << c.value;
        EXPECT_EQ(settings.TakeLoadNotices(), c.notices) << c.value;
    }
}

// The live streams stay off unless the file says 1; a scope the program
// does not know falls back to this machine, and each change is noted.
TEST_F(ProgramSettingsTest, HandEditedStreamingKeysAreHeldAndNoted) {
    struct Case {
        const char* keys;
        int32_t outlet;
        int32_t scope;
        std::vector<std::string> notices;
    };
    // A number other than 0 or 1 turns LslOutlet on and a non-number leaves it off; LslScope
    // outside 0 ... 2 falls back to 0. LslName and LslMarkers are kept as written, spaces and
    // quotes included.
    const Case cases[] = {
        {"", 0, 0, {}},
        {"LslOutlet=1\nLslScope=2\n", 1, 2, {}},
        {"LslOutlet=7\n", 1, 0, {"Streaming LslOutlet=7: not 0 or 1; using 1"}},
        {"LslOutlet=yes\n", 0, 0, {"Streaming LslOutlet=yes: not a number; using 0"}},
        {"LslScope=3\n", 0, 0, {"Streaming LslScope=3: outside 0 ... 2; using 0"}},
        {"LslScope=-1\n", 0, 0, {"Streaming LslScope=-1: outside 0 ... 2; using 0"}},
    };
    for (const Case& c : cases) {
        // The name and marker keys stay in every case to show they are never altered by the held
        // keys.
        UseFile(std::string("[Streaming]\nLslName=Lab 3\nLslMarkers=type='Markers'\n") + c.keys);
        settings.LoadSettings();
        EXPECT_EQ(settings.LslOutlet, c.outlet) << c.keys;
        EXPECT_EQ(settings.LslScope, c.scope) << c.keys;
        EXPECT_EQ(settings.LslName, "Lab 3") << c.keys;
        EXPECT_EQ(settings.LslMarkers, "type='Markers'") << c.keys;
        EXPECT_EQ(settings.TakeLoadNotices(), c.notices) << c.keys;
    }
}

// The control server stays off unless the file says 1; a port, address or
// token digest it could not use falls back, and each change is noted (the
// digest's value never).
TEST_F(ProgramSettingsTest, HandEditedControlKeysAreHeldAndNoted) {
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    const std::string digestNotice =
        "Control TokenHash: not a SHA-256 digest of 64 hexadecimal digits; make a new token in "
        "the settings";
    struct Case {
        std::string keys;
        int32_t enabled;
        int32_t port;
        std::string address;
        std::string digest;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"", 0, 8765, "127.0.0.1", "", {}},
        {"Enabled=1\nPort=9000\nAddress=10.0.0.7\nTokenHash=" + digest + "\n",
         1,
         9000,
         "10.0.0.7",
         digest,
         {}},
        {"Port=0\n", 0, 0, "127.0.0.1", "", {}},
        {"Enabled=2\n", 1, 8765, "127.0.0.1", "", {"Control Enabled=2: not 0 or 1; using 1"}},
        {"Port=-1\n",
         0,
         8765,
         "127.0.0.1",
         "",
         {"Control Port=-1: outside 0 ... 65535; using 8765"}},
        {"Port=70000\n",
         0,
         8765,
         "127.0.0.1",
         "",
         {"Control Port=70000: outside 0 ... 65535; using 8765"}},
        {"Address=localhost\n",
         0,
         8765,
         "127.0.0.1",
         "",
         {"Control Address=localhost: not an IPv4 address; using 127.0.0.1"}},
        {"Address=1.2.3\n",
         0,
         8765,
         "127.0.0.1",
         "",
         {"Control Address=1.2.3: not an IPv4 address; using 127.0.0.1"}},
        {"TokenHash=secret-token-in-the-clear\n", 0, 8765, "127.0.0.1", "", {digestNotice}},
        {"TokenHash=" + std::string(64, 'A') + "\n", 0, 8765, "127.0.0.1", "", {digestNotice}},
        {"TokenHash=" + digest + "0\n", 0, 8765, "127.0.0.1", "", {digestNotice}},
    };
    for (const Case& c : cases) {
        UseFile("[Control]\n" + c.keys);
        // Each case starts from a file holding only the Control section, so every unnamed key
        // shows its default.
        settings.LoadSettings();
        EXPECT_EQ(settings.ControlEnabled, c.enabled) << c.keys;
        EXPECT_EQ(settings.ControlPort, c.port) << c.keys;
        EXPECT_EQ(settings.ControlAddress, c.address) << c.keys;
        EXPECT_EQ(settings.ControlTokenHash, c.digest) << c.keys;
        EXPECT_EQ(settings.TakeLoadNotices(), c.notices) << c.keys;
    }
}

TEST_F(ProgramSettingsTest, StructReadsRaiseAnErrorTheCallerHandles) {
    uint32_t value = 0xDEADBEEF;
    UseFile("[Main]\nGood=040302010A\nBad=040302010B\n");
    // Good decodes into 0x01020304.
    settings.ReadStruct("Main", "Good", &value, sizeof value);
    EXPECT_EQ(value, 0x01020304u);
    // Bad differs from Good only in its last character and throws ErrorText, as does a missing
    // key; value keeps what Good gave, so a failed read leaves the target unchanged.
    EXPECT_THROW(settings.ReadStruct("Main", "Bad", &value, sizeof value), ErrorText);
    EXPECT_THROW(settings.ReadStruct("Main", "Missing", &value, sizeof value), ErrorText);
    EXPECT_EQ(value, 0x01020304u);
}

}  // namespace
}  // namespace ondrix
