/*
 * Checks the summary text FileSummary builds for an opened file of the program's own layout, and
 * the small formatters behind each row of the record list. The first test writes a two-record file
 * into a scratch folder, opens it with BdfReader and compares the whole summary text. The second
 * test calls NumberText, PlainTimeText and RowOf directly.
 */
#include <gtest/gtest.h>

#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "bdf/ReaderTestSupport.h"
#include "recording/BdfFile.h"
#include "settings/ProgramSettings.h"

namespace ondrix {
namespace {

using namespace ondrix::testing;

TEST(FileSummaryTest, SummaryOfAnOpenedFile) {
    TempFolder dir;
    OwnBdf own;
    // With BDF+ on, the file has an annotation signal, Fp1, Fz and Status, which is why the
    // summary counts 4 recorded channels of which 2 are analog.
    own.layout = OwnLayout({{0, "Fp1"}, {1, "Fz"}}, 2048, 1000, true, 2048);
    own.records = 2;
    own.patient = "P001 M 01-JAN-1980 Test_Person";
    own.recording = "Startdate 01-FEB-2024 VEP";
    // The file name without its extension leads the summary.
    const std::string path = dir / "P001_240201_1020_.bdf";
    WriteBytes(path, own.Bytes());
    const BdfOpenResult opened = BdfReader::Open(path);
    ASSERT_TRUE(opened.Ok());

    // The identification fields are 80 wide: every padding blank becomes a line break.
    const std::string expected =
        "\n P001_240201_1020_\n\n"
        "Start Date and Time\n01.02.24  10.20.30\n\n"
        " 4 recorded channels\n (2 unique analog)\n\n"
        " 2 records\nof 1.000 s each\n\n\n"
        "Sampling frq 2048 Hz\n\nTrigger frq 2048 Hz\n"
        "\nLocal Patient:\nP001\nM\n01-JAN-1980\nTest_Person" +
        std::string(80 - 30, '\n') + "\n\nLocal Recording:\nStartdate\n01-FEB-2024\nVEP" +
        std::string(80 - 25, '\n');
    EXPECT_EQ(FileSummary::Text(*opened.file), expected);
}

TEST(FileSummaryTest, RecordListTexts) {
    // Zero-based indices are shown one-based and right-aligned in three places: 0 gives "  1", and
    // a longer number such as 1234 is not cut.
    EXPECT_EQ(FileSummary::NumberText(0), "  1");
    EXPECT_EQ(FileSummary::NumberText(1233), "1234");
    EXPECT_EQ(FileSummary::PlainTimeText(0, 1.0), "0.000");
    EXPECT_EQ(FileSummary::PlainTimeText(2, 1.0), "2.000");
    // The time is the record index times the record length: 3 × 0.29 = 0.87, shown with three
    // decimals as "0.870".
    EXPECT_EQ(FileSummary::PlainTimeText(3, 0.29f), "0.870");

    AnnotationFields fields;
    fields.kind = "Trg";
    fields.onset = "+12.345";
    fields.status = 0x0101;
    fields.set = 0x0100;
    fields.clr = 0x0002;
    const FileSummary::RecordRow row = FileSummary::RowOf(fields);
    EXPECT_EQ(row.type, "Trg");
    EXPECT_EQ(row.time, "+12.345");
    // The status, set and clear words are each shown as four hex digits, separated by blanks.
    EXPECT_EQ(row.trigger, "0101 0100 0002");
}

}  // namespace
}  // namespace ondrix
