// Files written and read while the process runs in a comma-decimal locale,
// as the window's toolkit sets it from the environment: every number in the
// header, the annotations, the summary and the Matlab export keeps its point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/BdfHeaderBuilder.h"
#include "bdf/BdfMainHeader.h"
#include "bdf/BdfReader.h"
#include "bdf/FileSummary.h"
#include "bdf/ReaderTestSupport.h"
#include "exports/MatFileReader.h"
#include "exports/MatlabExport.h"
#include "recording/BdfFile.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"
#include "support/CommaLocale.h"

namespace ondrix {
namespace {

using namespace ondrix::testing;

// Each test runs under the comma-decimal locale of the base fixture. file is bound to settings,
// which is declared before it and so is constructed first.
class CommaLocaleFileTest : public test::CommaLocaleTest {
  protected:
    TempFolder dir;
    ProgramSettings settings;
    BdfFile file{settings};
    ScriptedPrompt prompt;
};

TEST_F(CommaLocaleFileTest, HeaderDurationKeepsItsPoint) {
    // Duration is an eight-character field of seconds with three decimals, padded with spaces:
    // 1500 ms gives "1.500" and three spaces, and 60000 ms gives "60.000" and two spaces.
    const struct {
        int recordMs;
        const char* field;
    } cases[] = {
        {500, "0.500   "},
        {1500, "1.500   "},
        {100, "0.100   "},
        {60000, "60.000  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordMs);
        BdfMainHeader image;
        BdfHeaderBuilder::Build(OwnLayout({{0, "A1"}}, 2048, c.recordMs, true), image);
        EXPECT_EQ(image.Text(BdfMainField::Duration), c.field);
    }
}

// A BDF+ file of 500-ms records: written, opened, listed and exported.
TEST_F(CommaLocaleFileTest, FileOfHalfSecondRecordsReadsBackWithItsTimes) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "Fp1"}}, 256, 500, true);
    // Record 0 carries a NEW annotation at 1 s, and each later record r a CNT annotation at 1 +
    // 0.5 r s, so records 1 and 2 fall at 1.5 s and 2.0 s.
    own.annotate = [](int64_t r, uint8_t* area) {
        if (r == 0) {
            WriteNewAnnotation(area, 1.0, 0x0105, 0x0104, 0x0002);
        } else {
            WriteCntAnnotation(area, 1.0 + 0.5 * static_cast<double>(r), 1.0, 0x0105);
        }
    };
    const std::string path = dir / "P001_240201_1020_.bdf";
    WriteBytes(path, own.Bytes());

    const BdfOpenResult opened = ReviewOpener::Open(file, path, prompt);
    ASSERT_TRUE(opened.Ok()) << opened.message;
    EXPECT_EQ(file.RecordMs(), 500);
    EXPECT_EQ(file.DataRate(), 256);

    const char* onsets[] = {"+1.000", "+1.500", "+2.000"};
    for (int r = 0; r < 3; ++r) {
        AnnotationFields fields;
        ASSERT_TRUE(ReviewOpener::DecodeRecord(file, r, fields));
        EXPECT_EQ(fields.onset, onsets[r]);
        if (r > 0) {
            EXPECT_DOUBLE_EQ(fields.number, 0.5 * r);  // seconds since NEW
        }
    }
    EXPECT_NE(FileSummary::Text(*file.Review()).find(" 3 records\nof 0.500 s each\n"),
              std::string::npos)
        << FileSummary::Text(*file.Review());
    // Three records of 0.5 s give 1.5 s, printed with a point.
    EXPECT_EQ(FileSummary::PlainTimeText(3, file.RecordSeconds()), "1.500");

    const std::string matPath = dir / "out.mat";
    ASSERT_TRUE(MatlabExport::Export(file, matPath).ok);
    // This is set only when a Latency variable exists, so a missing variable fails the test
    // instead of silently skipping the loop's checks.
    bool latencyFound = false;
    for (const MatVariable& v : ReadMatFile(matPath)) {
        if (v.name != "Latency") continue;
        latencyFound = true;
        // Row r of Latency holds the same onset as record r's annotation.
        for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(v.At(r, 0), 1.0 + 0.5 * r);
    }
    EXPECT_TRUE(latencyFound);
    file.Close();
}

}  // namespace
}  // namespace ondrix
