/*
 * Tests the remembered lists of investigation codes, equipment, researchers and patients kept in
 * an INI-style configuration file, and the patient details stored beside patient entries. Each
 * test gets a fresh temporary file written by SetUp. Loaded reads the file back into a list, while
 * Commit and SaveOrder write through a ProfileFile, so a test can reload from disk to see what
 * actually reached it. Items come most recent first, with ids taken from the entry keys and the
 * Order line.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "recording/PatientDetails.h"
#include "recording/RememberedList.h"
#include "settings/ProfileFile.h"
#include "settings/ProfileText.h"

namespace ondrix {
namespace {

using Result = RememberedList::CommitResult;

// A configuration file holding three investigation codes and three patients,
// most recently used: id 3, then 1, then 2.
class DescriptionList : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/ondrix-lists-XXXXXX";
        // mkstemp creates the file under a unique name. Only the name is kept; the descriptor is
        // closed, and Write replaces the contents.
        const int fd = ::mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path = name;
        Write(
            "[InvCodes]\nNumberOf=3\nOrder=3,1,2,\ninv001=VEP\ninv002=ERP\ninv003=SSEP\n"
            "[Patients]\nNumberOf=3\nOrder=3,1,2,\npat001=P001\npat002=P002\npat003=P003\n"
            "pat001Sex=0\npat001Year=1951\npat001Month=4\npat001Day=2\npat001Name=Anna Berg\n");
    }
    void TearDown() override { ::unlink(path.c_str()); }

    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    static std::vector<std::string> Texts(const RememberedList& list) {
        std::vector<std::string> texts;
        for (const auto& item : list.Items()) {
            texts.push_back(item.text);
        }
        return texts;
    }

    // Takes the list by value, loads it from the file as it is on disk now, and returns it, so
    // every call sees what earlier commits wrote.
    RememberedList Loaded(RememberedList list) {
        list.Load(ProfileFile(path).Load());
        return list;
    }

    std::string path;
};

TEST_F(DescriptionList, LoadsInRememberedOrder) {
    const RememberedList list = Loaded(RememberedList::InvCodes());
    // Order 3,1,2 puts inv003 first, giving SSEP, VEP, ERP.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"SSEP", "VEP", "ERP"}));
    EXPECT_EQ(list.Items()[0].id, 3);
    EXPECT_EQ(list.NumberOf(), 3);
    EXPECT_EQ(list.Order(), "3,1,2,");
}

TEST_F(DescriptionList, UnusableOrderFallsBackToIdOrder) {
    // Every order here is unusable: empty, too few or too many ids, a duplicate, an id beyond the
    // count, zero, or not numbers. Each case falls back to ids 1 to 3, and Order is rebuilt as
    // "1,2,3,".
    for (const char* order : {"", "1,2,", "1,2,3,4,", "1,1,2,", "4,1,2,", "0,1,2,", "x,y,z,"}) {
        Write(std::string("[Equipment]\nNumberOf=3\nOrder=") + order +
              "\nequ001=AMP1\nequ002=AMP2\nequ003=AMP3\n");
        const RememberedList list = Loaded(RememberedList::Equipment());
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"AMP1", "AMP2", "AMP3"})) << order;
        EXPECT_EQ(list.Order(), "1,2,3,") << order;
    }
}

// A hand-edited count far beyond the entries would size the list by it.
TEST_F(DescriptionList, CountBeyondTheSectionsKeysIsHeldToThem) {
    for (const char* count : {"2147483647", "99999999999", "4"}) {
        Write(std::string("[Equipment]\nNumberOf=") + count + "\nequ001=AMP1\nequ002=AMP2\n");
        const RememberedList list = Loaded(RememberedList::Equipment());
        // The section holds three keys (NumberOf and two entries), so no count, however large or
        // even beyond the int range, may size the list past three.
        ASSERT_LE(list.Items().size(), 3u) << count;
        EXPECT_EQ(list.Items()[0].text, "AMP1") << count;
        EXPECT_EQ(list.Items()[1].text, "AMP2") << count;
    }
}

TEST_F(DescriptionList, TypedExistingCodeMovesToTopAndKeepsItsId) {
    ProfileFile config(path);
    RememberedList list = Loaded(RememberedList::Patients());
    // P002 has id 2, and moving it to the front turns 3,1,2 into 2,3,1, which SaveOrder then
    // writes.
    EXPECT_EQ(list.Commit("P002", config), Result::Moved);
    EXPECT_EQ(list.Items()[0].id, 2);
    EXPECT_EQ(list.NumberOf(), 3);

    ASSERT_TRUE(list.SaveOrder(config));
    EXPECT_EQ(config.ReadString("Patients", "Order", ""), "2,3,1,");
    EXPECT_EQ(Texts(Loaded(RememberedList::Patients())),
              (std::vector<std::string>{"P002", "P003", "P001"}));
}

TEST_F(DescriptionList, NewEntryIsWrittenAtOnceExceptAPatient) {
    ProfileFile config(path);
    RememberedList codes = Loaded(RememberedList::InvCodes());
    // A new code gets the next id, 4, after the three loaded ones, and goes to the front.
    EXPECT_EQ(codes.Commit("AEP 2", config), Result::Added);
    EXPECT_EQ(codes.Items()[0].id, 4);
    EXPECT_EQ(codes.Items()[0].text, "AEP 2");
    // Written even if the dialog is cancelled afterwards; the order is not.
    EXPECT_EQ(config.ReadString("InvCodes", "inv004", ""), "AEP 2");
    EXPECT_EQ(config.ReadInt("InvCodes", "NumberOf", 0), 4);
    EXPECT_EQ(config.ReadString("InvCodes", "Order", ""), "3,1,2,");

    RememberedList patients = Loaded(RememberedList::Patients());
    EXPECT_EQ(patients.Commit("P004", config), Result::Added);
    EXPECT_EQ(patients.EntryKey(patients.Items()[0].id), "pat004");
    // A new patient only gets its key, pat004. Nothing about it reaches the file, and NumberOf
    // stays 3 there.
    EXPECT_FALSE(ProfileFile(path).Load().Find("Patients", "pat004").has_value());
    EXPECT_EQ(config.ReadInt("Patients", "NumberOf", 0), 3);
}

TEST_F(DescriptionList, BlankOrNonAsciiTextChangesNothing) {
    ProfileFile config(path);
    RememberedList list = Loaded(RememberedList::Researchers());
    // Empty or blank text is Ignored, text with a byte outside ASCII is Refused, and neither adds
    // an entry or raises the count.
    EXPECT_EQ(list.Commit("  ", config), Result::Ignored);
    EXPECT_EQ(list.Commit("", config), Result::Ignored);
    EXPECT_EQ(list.Commit("Dr. M\xFCller", config), Result::Refused);
    EXPECT_TRUE(list.Items().empty());
    EXPECT_EQ(list.NumberOf(), 0);

    // An empty list writes no order.
    ASSERT_TRUE(list.SaveOrder(config));
    // The file had no Researchers section, and saving the empty list leaves it without one.
    EXPECT_TRUE(config.Load().ReadSection("Researchers").empty());
}

TEST_F(DescriptionList, LongListKeepsItsOrder) {
    ProfileFile config(path);
    RememberedList list = RememberedList::Equipment();
    // Each new entry goes to the front, so after 120 commits AMP120 is first and AMP1 last. The
    // reloaded list must come back in that order with the same Order line.
    for (int i = 1; i <= 120; ++i) {
        ASSERT_EQ(list.Commit("AMP" + std::to_string(i), config), Result::Added);
    }
    ASSERT_TRUE(list.SaveOrder(config));
    const RememberedList loaded = Loaded(RememberedList::Equipment());
    EXPECT_EQ(loaded.NumberOf(), 120);
    EXPECT_EQ(loaded.Items().front().text, "AMP120");
    EXPECT_EQ(loaded.Items().back().text, "AMP1");
    EXPECT_EQ(loaded.Order(), list.Order());
}

TEST_F(DescriptionList, PatientDetailsRoundTrip) {
    ProfileFile config(path);
    const PatientDetails anna = PatientDetails::Read(config.Load(), "pat001");
    EXPECT_EQ(anna.sex, 0);
    EXPECT_EQ(anna.year, 1951);
    EXPECT_EQ(anna.month, 4);
    EXPECT_EQ(anna.day, 2);
    EXPECT_EQ(anna.name, "Anna Berg");

    // pat002 has no detail keys, so each missing field reads as its own empty value: sex and month
    // -1, year and day 0, and an empty name.
    const PatientDetails none = PatientDetails::Read(config.Load(), "pat002");
    EXPECT_EQ(none.sex, -1);
    EXPECT_EQ(none.year, 0);
    EXPECT_EQ(none.month, -1);
    EXPECT_EQ(none.day, 0);
    EXPECT_EQ(none.name, "");

    PatientDetails bob;
    bob.sex = 1;
    bob.year = 1980;
    bob.month = 11;
    bob.day = 31;
    bob.name = "Bob";
    // Write stores the code under pat002 as well as the details. pat001's details are left as they
    // were.
    ASSERT_TRUE(bob.Write(config, "pat002", "P002b"));
    const ProfileText text = config.Load();
    EXPECT_EQ(text.Find("Patients", "pat002"), "P002b");
    const PatientDetails back = PatientDetails::Read(text, "pat002");
    EXPECT_EQ(back.sex, 1);
    EXPECT_EQ(back.year, 1980);
    EXPECT_EQ(back.month, 11);
    EXPECT_EQ(back.day, 31);
    EXPECT_EQ(back.name, "Bob");
    EXPECT_EQ(PatientDetails::Read(text, "pat001").name, "Anna Berg");
}

}  // namespace
}  // namespace ondrix
