/*
 * Tests loading electrode labels from a vendor config file into a LabelTable. Only the [Labels]
 * section is read: Chan<n> fills slot n-1 and Tou<n> fills slot 255+n. The return value is the
 * number of labels found, or kUnreadable when the file cannot be read, and the table is cleared
 * first in every case checked.
 */
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "settings/ElectrodeNames.h"
#include "settings/LabelTable.h"

namespace ondrix {
namespace {

using test::DataFile;
using test::ScratchHome;
using test::WriteText;

// Every slot starts as "old", yet afterwards only Fp1 at slot 0 and EOG at slot 256 are set, so
// loading clears the whole table before filling it; the count is 2.
TEST(ElectrodeNamesTest, VendorFileWithChan1AndTou1FillsOnlyThoseSlots) {
    LabelTable table;
    for (int slot = 0; slot < LabelTable::kSlots; ++slot) table.SetLabel(slot, "old");
    EXPECT_EQ(ElectrodeNames::LoadVendorFile(DataFile("VendorFp1Eog.cfg"), table), 2);
    for (int slot = 0; slot < LabelTable::kSlots; ++slot) {
        const char* expected = slot == 0 ? "Fp1" : slot == 256 ? "EOG" : "";
        EXPECT_EQ(table.Label(slot), expected) << "slot " << slot;
    }
}

// The channel count limits which Chan keys are read: 64 stops after slot 63, 0 reads none, and
// 1000 acts like 256. Tou keys are read whatever the count, and "VeryLongLabel" is cut to six
// characters. Chan0, Chan257, Tou9 and the Chan2 under [Settings] are ignored, and "chan256" shows
// keys match in any case.
TEST(ElectrodeNamesTest, ReadsOnlyTheGridsChannelsAndCutsLongLabels) {
    ScratchHome home;
    const std::string path = home.Path("vendor.cfg");
    WriteText(path,
              "[Settings]\nChan2=NotThis\n[Labels]\nChan1=Fp1\nChan64=Oz\nChan65=Iz\n"
              "chan256=Last\nTou8=VeryLongLabel\nChan0=Bad\nChan257=Bad\nTou9=Bad\n");
    struct Case {
        int channelCount;
        const char* slot63;
        const char* slot64;
        const char* slot255;
    };
    const Case cases[] = {
        {256, "Oz", "Iz", "Last"}, {64, "Oz", "", ""}, {0, "", "", ""}, {1000, "Oz", "Iz", "Last"}};
    for (const auto& c : cases) {
        LabelTable table;
        ElectrodeNames::LoadVendorFile(path, table, c.channelCount);
        EXPECT_EQ(table.Label(0), c.channelCount > 0 ? "Fp1" : "") << c.channelCount;
        EXPECT_EQ(table.Label(1), "") << c.channelCount;
        EXPECT_EQ(table.Label(63), c.slot63) << c.channelCount;
        EXPECT_EQ(table.Label(64), c.slot64) << c.channelCount;
        EXPECT_EQ(table.Label(255), c.slot255) << c.channelCount;
        EXPECT_EQ(table.Label(263), "VeryLo") << c.channelCount;
        EXPECT_EQ(table.Label(264), "") << c.channelCount;
    }
}

// A missing file or an empty path gives kUnreadable; a file without [Labels], or with only empty
// values, gives 0. Each case ends equal to a fresh table, so old labels, even at slot 300, are
// cleared.
TEST(ElectrodeNamesTest, MissingFileOrSectionLeavesEveryLabelEmpty) {
    ScratchHome home;
    const std::string noLabels = home.Path("nolabels.cfg");
    WriteText(noLabels, "[Other]\nChan1=Fp1\n");
    const std::string emptyLabels = home.Path("empty.cfg");
    WriteText(emptyLabels, "[Labels]\nChan1=\nTou1=\n");
    struct Case {
        std::string path;
        int found;
    } cases[] = {{home.Path("missing.cfg"), ElectrodeNames::kUnreadable},
                 {home.Path(""), ElectrodeNames::kUnreadable},
                 {noLabels, 0},
                 {emptyLabels, 0}};
    for (const Case& c : cases) {
        LabelTable table;
        table.SetLabel(0, "old");
        table.SetLabel(300, "old");
        EXPECT_EQ(ElectrodeNames::LoadVendorFile(c.path, table), c.found) << c.path;
        EXPECT_EQ(table, LabelTable()) << c.path;
    }
}

}  // namespace
}  // namespace ondrix
