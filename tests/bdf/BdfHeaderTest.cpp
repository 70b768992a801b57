/*
 * Tests the BDF headers that BdfHeaderBuilder builds from a BdfLayout, together with the
 * BdfMainHeader image it fills. The checks cover the 256-byte main part, the per-signal fields of
 * annotation, electrode and status signals, and indices outside the signals. Fields are read raw
 * at their byte offsets or through FieldText, and expected texts are space-padded to the field
 * width. With BDF+ an annotation signal comes before the electrodes, and the status signal is
 * always last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bdf/BdfHeader.h"
#include "bdf/BdfHeaderBuilder.h"
#include "bdf/BdfMainHeader.h"

namespace ondrix {
namespace {

// Channel i gets position index i and label E<i+1>; the status signal shares the electrodes' rate.
BdfLayout Electrodes(int count, bool bdfPlus, int rate = 2048, int recordMs = 1000) {
    BdfLayout layout;
    for (int i = 0; i < count; ++i) {
        layout.channels.push_back({i, "E" + std::to_string(i + 1), rate});
    }
    layout.statusRate = rate;
    layout.recordMs = recordMs;
    layout.bdfPlus = bdfPlus;
    return layout;
}

// Reads a field straight from the buffer at its file position, so the
// layout is checked independently of the field views.
std::string Raw(const BdfHeader& header, int offset, int width) {
    return std::string(reinterpret_cast<const char*>(header.Data()) + offset, width);
}

std::string Padded(const std::string& text, int width) {
    // Expected texts must be at most width characters long.
    return text + std::string(width - text.size(), ' ');
}

std::string Trimmed(const std::string& text) {
    // Drops trailing spaces; an all-space text gives an empty string, since npos + 1 is 0.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct SizeCase {
    int electrodes;
    bool bdfPlus;
    int ns;
    int size;
};

class BdfHeaderSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BdfHeaderSize, SignalsAndBytesFollowTheChannels) {
    const SizeCase c = GetParam();
    BdfMainHeader image;
    auto header = BdfHeaderBuilder::Build(Electrodes(c.electrodes, c.bdfPlus), image);

    // ns counts the electrodes, the status signal and, with BDF+, the annotation signal. size is
    // 256 × (ns + 1): 32 electrodes with BDF+ give ns 34 and 256 × 35 = 8960.
    EXPECT_EQ(header->ns, c.ns);
    EXPECT_EQ(header->size, c.size);
    // Three bytes per sample: 64 annotation samples with BDF+, plus 2048 per electrode and 2048
    // for status at 2048 Hz and 1000 ms. 32 electrodes without BDF+ give 3 × 67 584 = 202 752
    // bytes.
    EXPECT_EQ(header->RecordSize(), 3 * ((c.bdfPlus ? 64 : 0) + 2048 * c.electrodes + 2048));
    EXPECT_EQ(Trimmed(image.Text(BdfMainField::HeaderSize)), std::to_string(c.size));
    EXPECT_EQ(Trimmed(image.Text(BdfMainField::SignalCount)), std::to_string(c.ns));
    EXPECT_EQ(Trimmed(image.Text(BdfMainField::Reserved)), c.bdfPlus ? "24BIT BDF+D" : "24BIT");
    // The header's first 256 bytes are the main image the builder filled.
    EXPECT_EQ(Raw(*header, 0, 256), std::string(reinterpret_cast<const char*>(image.Data()), 256));

    // Labels at 256, samples per record at 256 + 216 * ns: annotation first
    // with BDF+, the status signal always last.
    const int last = c.ns - 1;
    // Labels are 16 bytes each from byte 256. Samples per record are 8-byte fields that start
    // after the 216 × ns bytes of the per-signal fields before them.
    EXPECT_EQ(Raw(*header, 256 + last * 16, 16), Padded(c.bdfPlus ? "EEG Trigger" : "Trigger", 16));
    EXPECT_EQ(Raw(*header, 256 + 216 * c.ns + last * 8, 8), "    2048");
    if (c.bdfPlus) {
        EXPECT_EQ(Raw(*header, 256, 16), Padded("Annotat", 16));
        EXPECT_EQ(Raw(*header, 256 + 216 * c.ns, 8), "      64");
    }
    if (c.electrodes > 0) {
        // Transducers follow the ns labels, 80 bytes each; with BDF+ the first electrode is signal
        // 1, and position index 0 shows as A1.
        const int first = c.bdfPlus ? 1 : 0;
        EXPECT_EQ(Raw(*header, 256 + 16 * c.ns + first * 80, 80),
                  Padded("Active Electrode #A1#", 80));
    }
}

// Zero electrodes still leave the status signal, so ns never drops below 1.
INSTANTIATE_TEST_SUITE_P(Layouts, BdfHeaderSize,
                         testing::Values(SizeCase{32, false, 33, 8704},
                                         SizeCase{32, true, 34, 8960}, SizeCase{0, false, 1, 512},
                                         SizeCase{0, true, 2, 768}));

TEST(BdfHeader, FieldsOfEachSignalKind) {
    BdfMainHeader image;
    auto header = BdfHeaderBuilder::Build(Electrodes(1, true), image);
    struct Row {
        BdfField field;
        const char* annotation;
        const char* electrode;
        const char* status;
    };
    // Each row gives one field for the three signal kinds of a BDF+ layout with one electrode:
    // annotation at 0, electrode at 1, status at 2.
    const Row rows[] = {
        {BdfField::Label, "Annotat", "EEG E1", "EEG Trigger"},
        {BdfField::Transducer, "EDF annotation", "Active Electrode #A1#", "Triggers and Status"},
        {BdfField::Dimension, "Events", "uV", "Boolean"},
        {BdfField::PhysicalMin, "-1", "-262144", "-8388608"},
        {BdfField::PhysicalMax, "1", "262143", "8388607"},
        {BdfField::DigitalMin, "-8388608", "-8388608", "-8388608"},
        {BdfField::DigitalMax, "8388607", "8388607", "8388607"},
        {BdfField::Prefiltering, "Events", "PreFiltering: HP: 0; LP: 409 Hz", "No filtering"},
        {BdfField::SamplesPerRecord, "      64", "    2048", "    2048"},
        {BdfField::Reserved, "EDF Annotation - text, 64*3 byte", "Reserved field",
         "Reserved field"},
    };
    for (const Row& row : rows) {
        const int width = BdfFieldWidth(row.field);
        SCOPED_TRACE(static_cast<int>(row.field));
        EXPECT_EQ(header->FieldText(row.field, 0), Padded(row.annotation, width));
        EXPECT_EQ(header->FieldText(row.field, 1), Padded(row.electrode, width));
        EXPECT_EQ(header->FieldText(row.field, 2), Padded(row.status, width));
    }
}

TEST(BdfHeader, PositionTextNamesModuleAndElectrode) {
    // Index 32 × m + e names module letter m from A and electrode e + 1, up to 255 (H32); from 256
    // on the names are EXG1 to EXG8.
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "A1"}, {31, "A32"}, {32, "B1"}, {255, "H32"}, {256, "EXG1"}, {263, "EXG8"}};
    BdfLayout layout;
    layout.statusRate = 2048;
    layout.recordMs = 1000;
    for (const auto& c : cases) {
        layout.channels.push_back({c.index, "x", 2048});
    }
    BdfMainHeader image;
    auto header = BdfHeaderBuilder::Build(layout, image);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const std::string text = *header->FieldText(BdfField::Transducer, static_cast<int>(k));
        // The position sits between the first two '#' characters, and only spaces may follow the
        // second.
        const size_t open = text.find('#');
        const size_t close = text.find('#', open + 1);
        ASSERT_NE(close, std::string::npos) << text;
        EXPECT_EQ(text.substr(open + 1, close - open - 1), cases[k].text);
        EXPECT_EQ(text.find_first_not_of(' ', close + 1), std::string::npos) << text;
    }
}

TEST(BdfHeader, LabelIsCutAtEightCharactersOrAtItsEnd) {
    // A full channel label is not terminated; the bytes after it belong to
    // something else and must not reach the file.
    const char full[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'T', 'r', 'i', 'g'};
    // A 12-byte label keeps its first eight bytes, a zero byte ends a label early ("Fp1"), and
    // BDF+ puts "EEG " before every electrode label.
    const struct {
        std::string label;
        bool bdfPlus;
        const char* field;
    } cases[] = {
        {std::string(full, sizeof full), false, "ABCDEFGH        "},
        {std::string(full, sizeof full), true, "EEG ABCDEFGH    "},
        {std::string("Fp1\0zzzz", 8), false, "Fp1             "},
        {"Cz", true, "EEG Cz          "},
    };
    for (const auto& c : cases) {
        BdfLayout layout = Electrodes(0, c.bdfPlus);
        layout.channels.push_back({5, c.label, 2048});
        BdfMainHeader image;
        auto header = BdfHeaderBuilder::Build(layout, image);
        // With BDF+ the electrode is signal 1, after the annotation signal.
        EXPECT_EQ(header->FieldText(BdfField::Label, c.bdfPlus ? 1 : 0), c.field);
    }
}

TEST(BdfHeader, SamplesPerRecordAndDuration) {
    // Samples per record are rate × recordMs / 1000, cut down: 2048 Hz over 100 ms gives 204.8 →
    // 204. The duration shows seconds with three decimals, left-aligned in 8 bytes.
    const struct {
        int rate;
        int recordMs;
        const char* samples;
        int64_t value;
        const char* duration;
    } cases[] = {
        {2048, 1000, "    2048", 2048, "1.000   "}, {512, 1000, "     512", 512, "1.000   "},
        {2048, 100, "     204", 204, "0.100   "},   {16384, 60000, "  983040", 983040, "60.000  "},
        {0, 1000, "       0", 0, "1.000   "},
    };
    for (const auto& c : cases) {
        BdfMainHeader image;
        auto header = BdfHeaderBuilder::Build(Electrodes(2, false, c.rate, c.recordMs), image);
        EXPECT_EQ(header->FieldText(BdfField::SamplesPerRecord, 0), c.samples);
        // Index 2 is the status signal after two electrodes, so it follows the electrodes' rate.
        EXPECT_EQ(header->SamplesPerRecord(2), c.value);
        EXPECT_EQ(image.Text(BdfMainField::Duration), c.duration);
    }
}

TEST(BdfHeader, EveryByteIsPrintableButTheFirst) {
    BdfMainHeader image;
    image.SetPatientText("P001 F 02-MAY-1951 Anna_Berg ");
    image.SetRecordingText("Startdate 05-JAN-2024 VEP_1 X AMP2 ");
    image.SetStartDate("05.01.24");
    BdfLayout layout = Electrodes(3, true);
    layout.channels[1].label = "F\xE9\t1";  // a label read from a hand-edited file
    auto header = BdfHeaderBuilder::Build(layout, image);

    // Byte 0 is 0xFF, and every later byte lies in 0x20..0x7E; each of the label's two bad bytes
    // becomes '_' ("EEG F__1").
    ASSERT_EQ(header->Data()[0], 0xFF);
    for (int i = 1; i < header->size; ++i) {
        ASSERT_TRUE(header->Data()[i] >= 0x20 && header->Data()[i] <= 0x7E) << "byte " << i;
    }
    EXPECT_EQ(Raw(*header, 1, 7), "ZEZUROR");
    EXPECT_EQ(header->FieldText(BdfField::Label, 2), "EEG F__1        ");
}

TEST(BdfHeader, IndexOutsideTheSignalsChangesNothing) {
    // A header of two signals, so only indices 0 and 1 are inside it.
    BdfHeader header(2);
    header.SetField(BdfField::Label, 0, "kept");
    const std::vector<uint8_t> before(header.Data(), header.Data() + header.size);
    // Indices below zero, equal to the signal count or far past it must change no byte and read
    // back as empty optionals.
    for (int k : {-1, 2, 1000}) {
        header.SetField(BdfField::Label, k, "lost");
        header.SetSamplesPerRecord(k, 5);
        header.DescribeElectrode(k, 2048, 1);
        header.DescribeStatus(k);
        header.DescribeAnnotation(k);
        header.SetLabel(k, "lost", true);
        EXPECT_FALSE(header.FieldText(BdfField::Label, k).has_value());
        EXPECT_FALSE(header.SamplesPerRecord(k).has_value());
    }
    EXPECT_EQ(std::vector<uint8_t>(header.Data(), header.Data() + header.size), before);
}

TEST(BdfMainHeader, FreshImageIsBlankWithVersionAndUnknownCount) {
    BdfMainHeader image;
    image.SetPatientText("someone");
    image.Reset();
    // After Reset all 256 bytes are spaces except the identification at 0 to 7 and "-1" at 236;
    // the patient text set before is gone.
    std::string expected(256, ' ');
    expected.replace(0, 8, "\xFFZEZUROR");
    expected.replace(236, 2, "-1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Data()), 256), expected);
}

TEST(BdfMainHeader, RecordCountFitsItsField) {
    // Up to 9'999'999 a count is zero-filled to seven digits plus a space, up to 99'999'999 it
    // fills all eight bytes, and anything larger gives a padded "-1".
    const struct {
        int64_t count;
        const char* text;
    } cases[] = {
        {0, "0000000 "},          {42, "0000042 "},         {9'999'999, "9999999 "},
        {10'000'000, "10000000"}, {99'999'999, "99999999"}, {100'000'000, "-1      "},
    };
    for (const auto& c : cases) {
        BdfMainHeader image;
        image.SetRecordCount(c.count);
        EXPECT_EQ(image.Text(BdfMainField::RecordCount), c.text) << c.count;
    }
}

TEST(BdfMainHeader, IdentificationKeepsAtMost79Characters) {
    const std::string longText(100, 'a');
    BdfMainHeader image;
    image.SetPatientText(longText);
    image.SetRecordingText("short");
    // The 80-byte patient field keeps 79 characters and ends with a space; a start time never set
    // stays blank.
    EXPECT_EQ(image.Text(BdfMainField::Patient), std::string(79, 'a') + " ");
    EXPECT_EQ(image.Text(BdfMainField::Recording), Padded("short", 80));
    EXPECT_EQ(image.Text(BdfMainField::StartTime), "        ");
}

TEST(BdfMainHeader, StartTimeIsTwentyFourHourClock) {
    BdfMainHeader image;
    LocalTime time;
    time.hour = 14;
    time.minute = 5;
    time.second = 9;
    image.SetStartTime(time);
    // Hours, minutes and seconds take two digits each, joined by dots: 14:05:09 gives "14.05.09".
    EXPECT_EQ(image.Text(BdfMainField::StartTime), "14.05.09");
}

}  // namespace
}  // namespace ondrix
