/*
 * Tests that ViewSettingsStore writes ViewSettings into an in-memory ProfileText section and reads
 * them back. They check the order of the written keys, that scales lose their fractions, that a
 * missing binary struct stops a load partway, that an absent section yields the file defaults, and
 * that unusable hand-edited values fall back. Sample supplies one fully populated value that most
 * tests save and reload. Keys reduces a section to its key names so that order can be compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/ProfileText.h"
#include "views/ViewSettingsStore.h"

namespace ondrix {
namespace {

using Kind = ViewSettingsStore::Kind;

// Fractional scales make truncation on save visible: 12.5 reads back as 12 and 2.75 as 2. Two
// pairs make BiPolNum 2, so both Bp001 and Bp002 are written.
ViewSettings Sample() {
    ViewSettings s;
    s.scale = 12.5;
    s.scaleUnit = 1;
    s.bpScale = 2.75;
    s.bpScaleUnit = 1000;
    s.lowPass = 4;
    s.highPass = 2;
    s.showTrigger = false;
    s.showBipolar = true;
    s.saveOnClose = true;
    s.name = "left hemisphere";
    s.timerMs = 40;
    s.lengthSec = 5;
    s.scrolling = true;
    s.displayMap[0] = 255;
    s.displayMap[33] = 255;
    s.referenceMap[256] = 255;
    BipolarPair pair;
    pair.first = 0;
    pair.second = 33;
    pair.SetName("A01 - B02");
    s.pairs = {pair, pair};
    s.docked = false;
    s.dockedRect = {1, 2, 301, 202};
    s.floatingRect = {100, 120, 740, 600};
    return s;
}

// An entry with no '=' keeps its whole text, since find returns npos and substr then takes
// everything.
std::vector<std::string> Keys(const ProfileText& file, const char* section) {
    std::vector<std::string> keys;
    for (const std::string& entry : file.ReadSection(section)) {
        keys.push_back(entry.substr(0, entry.find('=')));
    }
    return keys;
}

TEST(ViewSettingsStore, WritesEveryKeyInOrderWithScalesTruncated) {
    ProfileText file;
    ASSERT_TRUE(ViewSettingsStore::Save(file, "Osc 1", Kind::Oscilloscope, Sample()));
    const std::vector<std::string> expected = {
        "bScroll",  "Length",  "Timer",       "ScaleUnit", "Scale",  "FLP",         "FHP",
        "bTrigger", "bBiPol",  "SaveOnClose", "DispMap",   "RefMap", "BiPolNum",    "Bp001",
        "Bp002",    "OscName", "bChild",      "rcIn",      "rcOut",  "BPScaleUnit", "BPScale"};
    // "Timer" is written twice; the second write lands on the first key.
    EXPECT_EQ(Keys(file, "Osc 1"), expected);
    // ReadInt gives the stored whole number, so the -1 fallback would show the key was missing.
    EXPECT_EQ(file.ReadInt("Osc 1", "Scale", -1), 12);
    EXPECT_EQ(file.ReadInt("Osc 1", "BPScale", -1), 2);

    ProfileText snap;
    ASSERT_TRUE(ViewSettingsStore::Save(snap, "Snap 1", Kind::Snapshot, Sample()));
    // A Snapshot section starts at ScaleUnit, so the scroll, length and timer keys are not written
    // ahead of it.
    EXPECT_EQ(Keys(snap, "Snap 1").front(), "ScaleUnit");
}

TEST(ViewSettingsStore, FullLoadRestoresWhatWasSaved) {
    ProfileText file;
    const ViewSettings saved = Sample();
    ASSERT_TRUE(ViewSettingsStore::Save(file, "Osc 1", Kind::Oscilloscope, saved));
    ViewSettings s;
    ASSERT_TRUE(ViewSettingsStore::Load(file, "Osc 1", Kind::Oscilloscope, true, s));
    EXPECT_EQ(s.scale, 12);  // stored as a whole number
    // Counts are derived on load: 12 * 32 = 384 for the scale, and 2 * 1000 * 32 = 64000 for the
    // bipolar scale.
    EXPECT_EQ(s.scaleCounts, 12 * 32);
    EXPECT_EQ(s.bpScale, 2);
    EXPECT_EQ(s.bpScaleUnit, 1000);
    EXPECT_EQ(s.bpScaleCounts, 2 * 1000 * 32);
    EXPECT_EQ(s.lowPass, 4);
    EXPECT_EQ(s.highPass, 2);
    EXPECT_FALSE(s.showTrigger);
    EXPECT_TRUE(s.showBipolar);
    EXPECT_TRUE(s.saveOnClose);
    EXPECT_EQ(s.name, saved.name);
    EXPECT_EQ(s.timerMs, 40);
    EXPECT_EQ(s.lengthSec, 5);
    EXPECT_TRUE(s.scrolling);
    EXPECT_EQ(s.displayMap, saved.displayMap);
    EXPECT_EQ(s.referenceMap, saved.referenceMap);
    EXPECT_EQ(s.pairs, saved.pairs);
    EXPECT_FALSE(s.docked);
    EXPECT_EQ(s.dockedRect, saved.dockedRect);
    EXPECT_EQ(s.floatingRect, saved.floatingRect);
}

TEST(ViewSettingsStore, MissingStructStopsLoadingAndKeepsWhatWasRead) {
    // Pair 2 of 3 is missing: pair 1 is kept, nothing after it is read.
    ProfileText file("[Osc 2]\nScale=50\nBiPolNum=3\nbChild=0\n");
    const ViewSettings full = Sample();
    // Both maps are written so the load gets past them and stops only at the missing Bp002.
    std::array<uint8_t, 640> map{};
    map[5] = 1;
    file.WriteStruct("Osc 2", "DispMap", map.data(), map.size());
    file.WriteStruct("Osc 2", "RefMap", map.data(), map.size());
    file.WriteStruct("Osc 2", "Bp001", &full.pairs[0], sizeof(BipolarPair));

    ViewSettings s;
    // Load reports failure but leaves s holding everything read before the gap.
    EXPECT_FALSE(ViewSettingsStore::Load(file, "Osc 2", Kind::Oscilloscope, true, s));
    EXPECT_EQ(s.scale, 50);
    EXPECT_EQ(s.displayMap[5], 1);
    ASSERT_EQ(s.pairs.size(), 1u);
    EXPECT_TRUE(s.docked);  // "bChild" comes after the pairs and was not read

    // Without the maps, a scalar load still succeeds.
    ViewSettings scalars;
    // With the maps flag false, no struct is needed and the scalar keys alone succeed. The same
    // text fails once maps are requested, because DispMap is absent.
    EXPECT_TRUE(ViewSettingsStore::Load(ProfileText("[Osc 3]\nLength=3\n"), "Osc 3",
                                        Kind::Oscilloscope, false, scalars));
    EXPECT_EQ(scalars.lengthSec, 3);
    EXPECT_FALSE(ViewSettingsStore::Load(ProfileText("[Osc 3]\nLength=3\n"), "Osc 3",
                                         Kind::Oscilloscope, true, scalars));
}

TEST(ViewSettingsStore, MissingSectionGivesTheDefaultsOfTheFile) {
    ViewSettings s = Sample();
    // The return value is ignored here. Each checked field from Sample is replaced, so an empty
    // file overrides whatever the caller passed in.
    ViewSettingsStore::Load(ProfileText(), "DEFAULT", Kind::Oscilloscope, false, s);
    EXPECT_EQ(s.scale, 20);
    EXPECT_EQ(s.bpScale, 100);
    EXPECT_EQ(s.timerMs, 20);
    EXPECT_EQ(s.lengthSec, 8);
    EXPECT_TRUE(s.showTrigger);
    EXPECT_TRUE(s.saveOnClose);  // the file's default differs from a new view's
}

TEST(ViewSettingsStore, HandEditedValuesThatWouldBreakDrawingFallBack) {
    // A unit or scale of 0 would divide by zero; a length of 0 would too.
    ProfileText file(
        "[Osc 1]\nScaleUnit=0\nScale=0\nBPScaleUnit=7\nBPScale=-4\nLength=0\nTimer=5000\n");
    ViewSettings s;
    // A unit of 7 is treated like 0 and becomes 1. A negative bipolar scale becomes 100, and a
    // timer of 5000 falls back to 20, the same values an empty file gives.
    ViewSettingsStore::Load(file, "Osc 1", Kind::Oscilloscope, false, s);
    EXPECT_EQ(s.scaleUnit, 1);
    EXPECT_EQ(s.scale, 20);
    EXPECT_EQ(s.bpScaleUnit, 1);
    EXPECT_EQ(s.bpScale, 100);
    EXPECT_EQ(s.lengthSec, 8);
    EXPECT_EQ(s.timerMs, 20);
}

}  // namespace
}  // namespace ondrix
