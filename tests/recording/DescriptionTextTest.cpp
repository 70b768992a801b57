/*
 * Tests how a recording's description becomes header texts: the patient and recording lines, the
 * start date and time, birth dates, the rule for allowed text, and turning a code into a single
 * path component. In these texts, spaces become underscores and a missing or blank part becomes X.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bdf/BdfMainHeader.h"
#include "recording/DescriptionTexts.h"
#include "recording/RecordingDescription.h"
#include "recording/SafePathComponent.h"

namespace ondrix {
namespace {

LocalTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    LocalTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

TEST(DescriptionText, ExampleRecordingGetsItsHeaderTexts) {
    PatientDetails anna;
    anna.sex = 0;
    anna.day = 2;
    anna.month = 4;
    anna.year = 1951;
    anna.name = "Anna Berg";
    // The empty fifth argument is the part that turns into the X in the recording text.
    const RecordingDescription d =
        RecordingDescription::Make(At(2024, 1, 5, 14, 25, 7), "P001", anna, "VEP 1", "", "AMP2");

    // The birth month is an index from 0, so month 4 prints MAY. The start time's month counts
    // from 1, so 1 prints JAN.
    EXPECT_EQ(d.patientText, "P001 F 02-MAY-1951 Anna_Berg ");
    EXPECT_EQ(d.recordingText, "Startdate 05-JAN-2024 VEP_1 X AMP2 ");
    EXPECT_EQ(d.startDate, "05.01.24");
    EXPECT_EQ(d.longDate, "05-JAN-2024");
    EXPECT_EQ(d.time, "14.25.07");
    EXPECT_EQ(d.patientCode, "P001");
    EXPECT_EQ(d.investigationCode, "VEP 1");
    EXPECT_EQ(RecordingDescription::DateAndTime(At(2024, 1, 5, 14, 25, 7)), "05-JAN-2024 14.25.07");

    BdfMainHeader image;
    d.ApplyTo(image);
    // The patient text is 29 characters, and the 80-character field is padded with spaces after
    // it. The recording text is 35 characters, the start of its field.
    EXPECT_EQ(image.Text(BdfMainField::Patient), d.patientText + std::string(80 - 29, ' '));
    EXPECT_EQ(image.Text(BdfMainField::Recording).substr(0, 35), d.recordingText);
    EXPECT_EQ(image.Text(BdfMainField::StartDate), "05.01.24");
}

TEST(DescriptionText, BirthdateNeedsDayMonthAndYear) {
    // The accepted ranges shown here are day 1 to 31, month index 0 to 11, and year from 1800;
    // anything outside them gives X.
    const struct {
        int day;
        int month;
        int year;
        const char* text;
    } cases[] = {
        {31, 1, 2000, "31-FEB-2000"},  // not checked against the month
        {1, 11, 1800, "01-DEC-1800"}, {0, 4, 1951, "X"}, {32, 4, 1951, "X"},
        {2, -1, 1951, "X"},           {2, 4, 1799, "X"}, {2, 12, 1951, "X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordingDescription::BirthDate(c.day, c.month, c.year), c.text)
            << c.day << " " << c.month << " " << c.year;
    }
}

TEST(DescriptionText, MonthListEntryGivesItsCapitalAbbreviation) {
    const char* expected[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const auto& list = DescriptionTexts::kMonthList;
    // The entry is found by its text in kMonthList, and its position is the month index that
    // BirthDate takes.
    const auto arp = std::find(list.begin(), list.end(), std::string_view("Arp"));
    ASSERT_NE(arp, list.end());
    EXPECT_EQ(RecordingDescription::BirthDate(9, static_cast<int>(arp - list.begin()), 1960),
              "09-APR-1960");
    // LongDate takes months from 1 and gives each one its three-letter capital abbreviation.
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(RecordingDescription::LongDate(At(2024, m + 1, 15)),
                  std::string("15-") + expected[m] + "-2024");
    }
}

TEST(DescriptionText, MissingPartsBecomeX) {
    PatientDetails nobody;
    EXPECT_EQ(RecordingDescription::PatientText("P002", nobody), "P002 X X X ");
    nobody.sex = 1;
    nobody.name = "   ";
    EXPECT_EQ(RecordingDescription::PatientText("P002", nobody), "P002 M X X ");
    // The empty and blank parts become X, and the spaces inside "a b c" become underscores.
    EXPECT_EQ(RecordingDescription::RecordingText("05-JAN-2024", "", " ", "a b c"),
              "Startdate 05-JAN-2024 X X a_b_c ");
}

TEST(DescriptionText, TextRuleAllowsPrintableAsciiOnly) {
    const struct {
        std::string text;
        bool passes;
        bool blank;
    } cases[] = {
        {"", true, true},
        {"   ", true, true},
        {" ~Az09 !", true, false},
        {"caf\xC3\xA9", false, false},
        {"tab\there", false, false},
        {std::string("nul\0", 4), false, false},
        {"\x7F", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordingDescription::PassesTextRule(c.text), c.passes) << c.text;
        EXPECT_EQ(RecordingDescription::IsBlank(c.text), c.blank) << c.text;
    }
}

TEST(DescriptionText, CodeBecomesOneComponentInsideTheDataFolder) {
    // Separators and NUL become underscores, and "." and ".." are replaced as a whole. Names that
    // only start with dots, such as "..." and "..x", are kept.
    const struct {
        std::string code;
        std::string component;
    } cases[] = {
        {"P001", "P001"},
        {"VEP 1", "VEP 1"},
        {"../../etc", ".._.._etc"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"..", "__"},
        {".", "_"},
        {"...", "..."},
        {"..x", "..x"},
        {std::string("p\0q", 3), "p_q"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafePathComponent(c.code), c.component) << c.code;
    }
}

}  // namespace
}  // namespace ondrix
