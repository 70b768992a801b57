/*
 * Checks how BDF files are opened for review. ReviewOpener::Open fills a BdfFile, whose open state
 * is mirrored in ProgramSettings, and reports through a prompt, while BdfReader::Open reads alone
 * and hands back a review file or a message. The test support builds the program's own files
 * (OwnBdf, with an optional writer for each record's annotation area) and other programs' files
 * (ForeignBdf) as bytes. The fixture writes them into a temporary folder and opens them with a
 * ScriptedPrompt that records every message and supplies answers. Cases cover the rebuilt channel
 * tables, annotations, display scale, rates from the duration, count mismatches and broken
 * headers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "bdf/AnnotationText.h"
#include "bdf/BdfReader.h"
#include "bdf/DisplayScale.h"
#include "bdf/ReaderTestSupport.h"
#include "recording/BdfFile.h"
#include "recording/RecordingFileState.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"

namespace ondrix {
namespace {

using namespace ondrix::testing;

// Gain of the program's own files: 524287 / 16777215 uV per unit, times 32.
constexpr double kOwnGain = 524287.0 * 32.0 / 16777215.0;

class BdfReaderTest : public ::testing::Test {
  protected:
    // Each call rewrites the file at dir/name and opens it into the fixture's one BdfFile, so a
    // test that opens twice must Close in between or Open answers Busy. The default name gives the
    // title "P001_240201_1020_".
    BdfOpenResult OpenBytes(const std::vector<uint8_t>& bytes,
                            const std::string& name = "P001_240201_1020_.bdf") {
        path = dir / name;
        WriteBytes(path, bytes);
        return ReviewOpener::Open(file, path, prompt);
    }

    // Each table channel's channelIndex, in table order.
    std::vector<int> Indices() const {
        std::vector<int> indices;
        for (const RecordChannel& channel : file.Channels())
            indices.push_back(channel.channelIndex);
        return indices;
    }

    TempFolder dir;
    std::string path;
    ProgramSettings settings;
    // Declared after settings because it is constructed from it and members are built in
    // declaration order; its state shows in settings.RecordingFileState.
    BdfFile file{settings};
    ScriptedPrompt prompt;
};

TEST_F(BdfReaderTest, OwnBdfPlusFileRebuildsTheRecordingTables) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "Fp1"}, {33, "Cz"}, {256, "EXG1"}}, 256, 1000, true);
    // Record 0 gets a NEW annotation and each later record a cnt annotation numbered by its
    // record, so decoding can tell records apart.
    own.annotate = [](int64_t r, uint8_t* area) {
        if (r == 0)
            WriteNewAnnotation(area, 0.0, 0x0101, 0x0101, 0);
        else
            WriteCntAnnotation(area, static_cast<double>(r), 0.0, 0x0101);
    };
    const BdfOpenResult result = OpenBytes(own.Bytes());

    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(file.State(), BdfFileState::Reading);
    EXPECT_EQ(settings.RecordingFileState.Get(), kFileStateReading);
    EXPECT_EQ(file.Title(), "P001_240201_1020_");
    EXPECT_TRUE(file.BdfPlus());
    EXPECT_EQ(file.RecordCount(), 3);
    EXPECT_EQ(file.RecordMs(), 1000);
    EXPECT_EQ(file.DataRate(), 256);
    EXPECT_EQ(file.StatusRate(), 256);
    // Own BDF+ files store a 64-sample annotation signal first in each record, so Fp1 starts at
    // 64, Cz at 320, EXG1 at 576 and status at 64 + 3 * 256 = 832, with 1088 samples in all.
    EXPECT_EQ(file.AnnotationCount(), 64);
    EXPECT_EQ(file.StatusOffset(), 64 + 3 * 256);
    EXPECT_EQ(file.TotalSamples(), 64 + 4 * 256);
    // Data starts after the main block and five signal blocks of 256 bytes each: three channels,
    // annotations and status.
    EXPECT_EQ(file.DataStart(), 6 * 256);

    // Channels keep their electrode slot, and EXG1 takes slot 256.
    EXPECT_EQ(Indices(), (std::vector<int>{0, 33, 256}));
    EXPECT_EQ(file.Labels().Label(0), "Fp1");
    EXPECT_EQ(file.Labels().Label(33), "Cz");
    EXPECT_EQ(file.Labels().Label(256), "EXG1");
    // Here the positions run up to the highest non-EXG slot, 33 + 1 = 34, and the EXG flag is 8
    // because an EXG channel is present.
    EXPECT_EQ(file.ElectrodePositions(), 34);
    EXPECT_EQ(file.ExgFlag(), 8);
    // Slot 33 is marked present and slot 1, which no signal fills, is marked off.
    EXPECT_EQ(file.ChannelMap()[33], kChannelOnNoData);
    EXPECT_EQ(file.ChannelMap()[1], kChannelOff);
    for (const RecordChannel& channel : file.Channels()) {
        EXPECT_EQ(channel.recordMs, 1000);
        EXPECT_EQ(channel.samplesPerRecord, 256);
        // Own files map -262144 to 262143 uV onto the full 24-bit range, so one digital unit is
        // 524287 / 16777215 uV, times 32 for display: below 1, with no offset.
        EXPECT_DOUBLE_EQ(channel.displayGain, kOwnGain);
        EXPECT_LT(channel.displayGain, 1.0);
        EXPECT_EQ(channel.displayOffset, 0);
    }
    // Cz's samples follow the 64 annotation samples and Fp1's 256.
    EXPECT_EQ(file.Channels()[1].offset, 64 + 256);

    // Record 2, read back through the review slot, holds what was written.
    RecordSlot& slot = file.ReviewSlot();
    ASSERT_TRUE(file.ReadRecord(2, slot));
    EXPECT_EQ(slot.annotated, 1);
    for (int i = 0; i < 256; ++i) {
        // Samples are 24-bit, three bytes each, so a sample offset is multiplied by 3 to reach its
        // bytes in the buffer.
        ASSERT_EQ(Get24(slot.buffer + (file.Channels()[2].offset + i) * 3), SampleValue(3, 2, i));
    }
    EXPECT_EQ(Get24(slot.buffer + file.StatusOffset() * 3), StatusValue(2, 0));

    AnnotationFields fields;
    ASSERT_TRUE(ReviewOpener::DecodeRecord(file, 0, fields));
    EXPECT_EQ(fields.kind, "NEW");
    ASSERT_TRUE(ReviewOpener::DecodeRecord(file, 2, fields));
    EXPECT_EQ(fields.kind, "cnt");
    EXPECT_DOUBLE_EQ(fields.number, 2.0);
    // Only records 0 to 2 exist, so 3 lies past the end and -1 before the start, and both give
    // false.
    EXPECT_FALSE(ReviewOpener::DecodeRecord(file, 3, fields));
    EXPECT_FALSE(ReviewOpener::DecodeRecord(file, -1, fields));

    file.Close();
    EXPECT_EQ(file.State(), BdfFileState::None);
    EXPECT_EQ(settings.RecordingFileState.Get(), kFileStateNone);
}

// A file with the larger annotation signal for annotations from outside:
// the tables, the samples and every annotation read back as written.
TEST_F(BdfReaderTest, LargerAnnotationSignalIsReadWithItsAnnotations) {
    // With extraAnnotations the annotation signal grows to 384 samples, room for several
    // annotation lists in each record.
    OwnBdf own;
    own.layout = OwnLayout({{0, "Fp1"}, {33, "Cz"}}, 256, 1000, true);
    own.layout.extraAnnotations = true;
    own.annotate = [](int64_t r, uint8_t* area) {
        WriteCntAnnotation(area, static_cast<double>(r), 0.0, 0x0101);
        // Lists are appended after the bytes the cnt annotation already used, inside the 384 * 3
        // bytes of the area.
        size_t used = UsedAnnotationBytes(area, kExtendedAnnotationSamples * 3);
        // Fourteen of 64 characters, each list of 77 bytes at most.
        for (int i = 0; i < 14; ++i) {
            // Each text begins with the record and list numbers and is padded with x to 64
            // characters; for record 0 the last reads "0/13 " and 59 x.
            std::string text = std::to_string(r) + "/" + std::to_string(i) + " ";
            text.resize(64, 'x');
            const std::string list =
                AnnotationList(OnsetOfTicks(r * 10'000'000 + i * 39'063), text);
            // Checks that each list still fits the area before copying it in.
            ASSERT_LE(used + list.size(), static_cast<size_t>(kExtendedAnnotationSamples * 3));
            std::copy(list.begin(), list.end(), area + used);
            used += list.size();
        }
    };
    ASSERT_TRUE(OpenBytes(own.Bytes()).Ok());
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // The header says so in the annotation signal's samples per record.
    EXPECT_EQ(std::string(bytes.begin() + 256 + 216 * 4, bytes.begin() + 256 + 216 * 4 + 8),
              "     384");
    // 384 annotation samples move Fp1 to offset 384 and status to 384 + 2 * 256 = 896.
    EXPECT_EQ(file.AnnotationCount(), 384);
    EXPECT_EQ(file.Channels()[0].offset, 384);
    EXPECT_EQ(file.StatusOffset(), 384 + 2 * 256);
    EXPECT_EQ(file.TotalSamples(), 384 + 3 * 256);

    RecordSlot& slot = file.ReviewSlot();
    for (int64_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(file.ReadRecord(r, slot));
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(Get24(slot.buffer + (file.Channels()[1].offset + i) * 3),
                      SampleValue(2, r, i));
        }
        AnnotationFields fields;
        std::vector<ExtraAnnotation> extras;
        // Passing the list also reads the extra annotations, in order; the fourteenth keeps the
        // text and onset it was written with.
        ASSERT_TRUE(file.ReadAnnotation(r, fields, &extras));
        EXPECT_EQ(fields.kind, "cnt");
        EXPECT_DOUBLE_EQ(fields.number, static_cast<double>(r));
        ASSERT_EQ(extras.size(), 14u);
        EXPECT_EQ(extras[13].text, std::to_string(r) + "/13 " + std::string(59, 'x'));
        EXPECT_EQ(extras[13].onset, OnsetOfTicks(r * 10'000'000 + 13 * 39'063));
        // Without the list only the record's own area is read.
        AnnotationFields alone;
        ASSERT_TRUE(file.ReadAnnotation(r, alone));
        EXPECT_EQ(alone.onset, fields.onset);
    }
}

// A plain BDF file has no annotation signal, so decoding fails and leaves the fields as they were.
TEST_F(BdfReaderTest, PlainFileRecordsDecodeNoAnnotation) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
    ASSERT_TRUE(OpenBytes(own.Bytes()).Ok());
    AnnotationFields fields;
    fields.kind = "untouched";
    EXPECT_FALSE(ReviewOpener::DecodeRecord(file, 0, fields));
    EXPECT_EQ(fields.kind, "untouched");
}

// Channel indices and table labels by label and transducer.
struct IndexCase {
    const char* name;
    bool bdfPlus;
    std::vector<std::pair<std::string, std::string>> signals;  // label, transducer
    // Expected channelIndex of each table channel, in table order.
    std::vector<int> indices;
    // Slots whose table label is checked, with the label expected; slots not listed are not
    // checked.
    std::vector<std::pair<int, std::string>> labels;
    int electrodePositions;
    int exgFlag;
};

std::vector<IndexCase> IndexCases() {
    std::vector<IndexCase> cases;
    {
        // A1 to A32 fill slots 0 to 31, and EXGn goes to 255 + n, so EXG1 to EXG8 fill slots 256
        // to 263.
        IndexCase c{
            "A1toA32andEXG1toEXG8", false, {}, {}, {{0, "A1"}, {31, "A32"}, {263, "EXG8"}}, 32, 8};
        for (int i = 1; i <= 32; ++i) {
            c.signals.push_back({"A" + std::to_string(i), "Active Electrode"});
            c.indices.push_back(i - 1);
        }
        for (int i = 1; i <= 8; ++i) {
            c.signals.push_back({"EXG" + std::to_string(i), "Active Electrode"});
            c.indices.push_back(255 + i);
        }
        cases.push_back(c);
    }
    // Fp1, Fz and Cz are no module label, and once signals count up A5 follows at 3 instead of its
    // own slot 4.
    cases.push_back({"LabelsThatDoNotFitCountUp",
                     false,
                     {{"Fp1", "Active"}, {"Fz", "Active"}, {"Cz", "Active"}, {"A5", "Active"}},
                     {0, 1, 2, 3},
                     {{0, "Fp1"}, {1, "Fz"}, {3, "A5"}},
                     4,
                     0});
    // EXG3 keeps slot 258 while Fz counts on from Fp1 to 1; positions count only the two
    // electrodes.
    cases.push_back({"ExgKeepsItsPlaceAmongUnfitLabels",
                     false,
                     {{"Fp1", "Active"}, {"EXG3", "Active"}, {"Fz", "Active"}},
                     {0, 258, 1},
                     {{258, "EXG3"}, {1, "Fz"}},
                     2,
                     8});
    // Each module letter takes 32 slots: B1 is 32, H32 is 7 * 32 + 31 = 255 and EXG32 is 255 + 32
    // = 287, so positions reach 256.
    cases.push_back({"FittingLabelsPlaceModules",
                     false,
                     {{"B1", "Active"}, {"H32", "Active"}, {"EXG32", "Active"}},
                     {32, 255, 287},
                     {{32, "B1"}, {255, "H32"}},
                     256,
                     8});
    // The Thermometer transducer keeps Temp out of the channels, so A2 still gets slot 1.
    cases.push_back({"NonElectrodeSignalsAreNotChannels",
                     false,
                     {{"A1", "Active"}, {"Temp", "Thermometer"}, {"A2", "Active"}},
                     {0, 1},
                     {},
                     2,
                     0});
    // In BDF+ the slot comes from the #...# part of the transducer and the label loses its "EEG "
    // prefix: #C3# gives 2 * 32 + 2 = 66 and #EXG2# gives 257.
    cases.push_back({"BdfPlusIndexFromTransducerLabelWithoutPrefix",
                     true,
                     {{"EEG Fp1", "Active Electrode #C3#"}, {"EEG Ref", "Active Electrode #EXG2#"}},
                     {66, 257},
                     {{66, "Fp1"}, {257, "Ref"}},
                     67,
                     8});
    // A transducer with no position counts on from the previous slot, 2 to 3, and leaves the label
    // empty.
    cases.push_back({"BdfPlusWithoutPositionCountsUpUnlabelled",
                     true,
                     {{"EEG Fp1", "Active Electrode #A3#"}, {"EEG X", "Active Electrode"}},
                     {2, 3},
                     {{2, "Fp1"}, {3, ""}},
                     4,
                     0});
    // Eight characters are a whole label field of another program's file.
    cases.push_back({"EightCharacterLabelsStayApart",
                     false,
                     {{"Channel1", "Active"}, {"Channel2", "Active"}, {"LongName9", "Active"}},
                     {0, 1, 2},
                     {{0, "Channel1"}, {1, "Channel2"}, {2, "LongName"}},
                     3,
                     0});
    // As LongName9 was cut to LongName, a label keeps at most eight characters, counted here after
    // the prefix. Just below, #Z99#, #EXG999# and a lowercase #a1# all fall back to counting up.
    cases.push_back(
        {"BdfPlusLabelKeepsEightCharactersAfterItsPrefix",
         true,
         {{"EEG Channel1", "Active Electrode #A1#"}, {"EEG Channel2", "Active Electrode #A2#"}},
         {0, 1},
         {{0, "Channel1"}, {1, "Channel2"}},
         2,
         0});
    // A position outside the 640 slots would write outside the channel map.
    cases.push_back({"BdfPlusPositionOutsideTheTablesCountsUp",
                     true,
                     {{"EEG A", "Active Electrode #Z99#"},
                      {"EEG B", "Active Electrode #EXG999#"},
                      {"EEG C", "Active Electrode #a1#"}},
                     {0, 1, 2},
                     {{0, ""}},
                     3,
                     0});
    return cases;
}

// Each case becomes a foreign file, with an annotation signal first for BDF+ and a status signal
// last, opened into a fresh BdfFile so the file left open by the last case cannot make Open answer
// Busy.
TEST_F(BdfReaderTest, ChannelIndicesFollowLabelsAndTransducers) {
    for (const IndexCase& c : IndexCases()) {
        SCOPED_TRACE(c.name);
        ForeignBdf foreign;
        if (c.bdfPlus) {
            foreign.reserved = "BDF+C";
            foreign.signals.push_back(
                {"EDF Annotations", "EDF annotation", "", "-1", "1", "-8388608", "8388607", "64"});
        }
        for (const auto& [label, transducer] : c.signals) {
            ForeignSignal s;
            s.label = label;
            s.transducer = transducer;
            foreign.signals.push_back(s);
        }
        foreign.signals.push_back(StatusSignal());
        BdfFile fresh(settings);
        path = dir / "index.bdf";
        WriteBytes(path, foreign.Bytes());
        ASSERT_TRUE(ReviewOpener::Open(fresh, path, prompt).Ok());
        std::vector<int> indices;
        for (const RecordChannel& channel : fresh.Channels())
            indices.push_back(channel.channelIndex);
        EXPECT_EQ(indices, c.indices);
        for (const auto& [slot, label] : c.labels)
            EXPECT_EQ(fresh.Labels().Label(slot), label) << slot;
        EXPECT_EQ(fresh.ElectrodePositions(), c.electrodePositions);
        EXPECT_EQ(fresh.ExgFlag(), c.exgFlag);
        EXPECT_EQ(fresh.BdfPlus(), c.bdfPlus);
    }
}

// The second A1 gets no table channel, but its samples still take room: with four samples per
// signal, A2 starts at 8, status at 12 and a record holds 16.
TEST_F(BdfReaderTest, SecondSignalOfAnIndexIsSkippedButKeepsItsPlace) {
    ForeignBdf foreign;
    foreign.signals = {{"A1"}, {"A1"}, {"A2"}, StatusSignal()};
    ASSERT_TRUE(OpenBytes(foreign.Bytes()).Ok());
    EXPECT_EQ(Indices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(file.Channels()[1].offset, 8);
    EXPECT_EQ(file.StatusOffset(), 12);
    EXPECT_EQ(file.TotalSamples(), 16);
}

// DisplayScaleFor turns a signal's unit and its physical and digital ranges into a display gain of
// 32 times the uV per digital unit, plus an offset; ranges it cannot use fall back to gain 1 and
// offset 0.
TEST(DisplayScaleTest, GainAndOffsetFromTheSignalRange) {
    struct Case {
        const char* name;
        SignalRange range;
        double scale;  // uV per digital unit
        int32_t offset;
    };
    // For example, 200 mV is 200000 uV over 65535 steps, about 3.0518 uV each; 1 V over 1000 steps
    // is 1000 uV; 2000 nV over 2000 steps is 0.001 uV; and a physical minimum of 100 uV at digital
    // 0 gives offset 100 * 32 = 3200. Fractions are dropped, so -10.7 to 10.9 counts as 20 over
    // 20.
    const Case cases[] = {
        {"own file", {"uV", "-262144", "262143", "-8388608", "8388607"}, 524287.0 / 16777215.0, 0},
        {"mV over 16 bits", {"mV", "-100", "100", "-32768", "32767"}, 200000.0 / 65535.0, 64},
        {"volts", {"V", "0", "1", "0", "1000"}, 1000.0, 0},
        {"nanovolts", {"nV", "-1000", "1000", "-1000", "1000"}, 0.001, 0},
        {"fraction ignored", {"uV", "-10.7", "10.9", "-10", "10"}, 1.0, 0},
        {"unknown unit is uV", {"%", "0", "10", "0", "10"}, 1.0, 0},
        {"physical offset", {"uV", "100", "200", "0", "100"}, 1.0, 3200},
        {"unreadable value", {"uV", "low", "10", "0", "10"}, 1.0 / 32, 0},
        {"empty digital range", {"uV", "0", "10", "5", "5"}, 1.0 / 32, 0},
        {"inverted digital range", {"uV", "0", "10", "9", "5"}, 1.0 / 32, 0},
        {"flat physical range", {"uV", "7", "7", "0", "10"}, 1.0 / 32, 0},
        {"offset beyond int32", {"V", "-9999999", "99999999", "0", "1"}, 1.0 / 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayScale scale = DisplayScaleFor(c.range);
        // The tolerance is relative for scales above 1, such as 1000, and absolute below.
        EXPECT_NEAR(scale.gain / 32, c.scale, 1e-12 * std::max(1.0, c.scale));
        EXPECT_EQ(scale.offset, c.offset);
    }
    EXPECT_NEAR(DisplayScaleFor({"mV", "-100", "100", "-32768", "32767"}).gain / 32, 3.0518, 1e-4);
}

// 0.29 has no exact binary value and lies just below it, so its integer milliseconds come to 289,
// while 4 samples / 0.29 s = 13.79 keeps only 13.
TEST_F(BdfReaderTest, DurationGivesTheIntegerPartOfItsMilliseconds) {
    ForeignBdf foreign;
    foreign.duration = "0.290";
    foreign.signals = {{"A1"}, StatusSignal()};
    ASSERT_TRUE(OpenBytes(foreign.Bytes()).Ok());
    EXPECT_EQ(file.RecordMs(), 289);
    EXPECT_FLOAT_EQ(static_cast<float>(file.RecordSeconds()), 0.290f);
    EXPECT_EQ(file.DataRate(), 13);  // 4 / 0.29
}

// Rates are the integer part of samples / duration in single precision, as
// other readers of these files compute them: a double division falls just
// short of the whole number for these lengths.
TEST_F(BdfReaderTest, RatesComeFromTheDurationInSinglePrecision) {
    struct Case {
        const char* duration;
        int samples;
        int rate;
    };
    const Case cases[] = {
        {"0.100", 204, 2040}, {"0.100", 100, 1000}, {"0.200", 409, 2045},   {"0.290", 4, 13},
        {"1", 2048, 2048},    {"0.125", 256, 2048}, {"0.500", 8192, 16384}, {"2.000", 4096, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.duration) + " s, " + std::to_string(c.samples) + " samples");
        ForeignBdf foreign;
        foreign.duration = c.duration;
        const std::string spr = std::to_string(c.samples);
        // A1 and status get the same samples per record, so one value checks both rates.
        foreign.signals = {{"A1"}, StatusSignal(spr)};
        foreign.signals[0].samplesPerRecord = spr;
        ASSERT_TRUE(OpenBytes(foreign.Bytes()).Ok());
        EXPECT_EQ(file.DataRate(), c.rate);
        EXPECT_EQ(file.StatusRate(), c.rate);
        // Closed so that the next case's Open is not refused as Busy.
        file.Close();
    }
}

// Writers that followed a comma-decimal locale left "0,500": that comma is the
// decimal point, not the end of the number (0 s, refused; or 1 s for "1,500").
TEST_F(BdfReaderTest, DurationWithADecimalCommaKeepsItsFraction) {
    // Each duration field with the record length it must give; " 2,25" also shows a leading space
    // is accepted, and "0.500" and "2" show points and whole numbers still read normally.
    const struct {
        const char* field;
        int recordMs;
    } cases[] = {
        {"0,500", 500}, {"1,500", 1500}, {" 2,25", 2250}, {"0.500", 500}, {"2", 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ForeignBdf foreign;
        foreign.duration = c.field;
        foreign.signals = {{"A1"}, StatusSignal()};
        const BdfOpenResult result = OpenBytes(foreign.Bytes());
        ASSERT_TRUE(result.Ok()) << result.message;
        EXPECT_EQ(file.RecordMs(), c.recordMs);
        file.Close();
    }
}

// 100 bytes after the last whole record are less than a record, so three records count, no
// question is asked and the extra bytes are reported.
TEST_F(BdfReaderTest, TrailingPartialRecordIsNotCounted) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
    own.trailingBytes = 100;
    const BdfOpenResult result = OpenBytes(own.Bytes());
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(file.RecordCount(), 3);
    EXPECT_EQ(result.trailingBytes, 100);
}

// An unclosed own file keeps -1 in its header; the first open, with no answer scripted, asks once
// and goes on with the three records found, changing the count only in memory.
TEST_F(BdfReaderTest, FileNeverClosedAsksToCorrectTheCount) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, true);
    own.closed = false;
    own.trailingBytes = 7;
    const std::vector<uint8_t> bytes = own.Bytes();

    const BdfOpenResult yes = OpenBytes(bytes);
    ASSERT_TRUE(yes.Ok());
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_TRUE(prompt.entries[0].question);
    EXPECT_EQ(prompt.entries[0].text,
              "Nuber of records mismatch.\n(-1 records in header, 3 found)\nCorrect?");
    EXPECT_EQ(prompt.entries[0].caption, "Error");
    EXPECT_EQ(yes.headerRecordCount, -1);
    EXPECT_EQ(file.RecordCount(), 3);
    EXPECT_EQ(ReadBytes(path), bytes);  // corrected in memory only
    file.Close();

    // Answering No declines the open and leaves no file open; the question is asked again, making
    // two entries.
    prompt.answers = {PromptAnswer::No};
    const BdfOpenResult no = ReviewOpener::Open(file, path, prompt);
    EXPECT_EQ(no.status, BdfOpenStatus::Declined);
    EXPECT_EQ(prompt.entries.size(), 2u);
    EXPECT_EQ(file.State(), BdfFileState::None);
}

// Opening while a file is open returns Busy, asks nothing and leaves the open file's count.
TEST_F(BdfReaderTest, SecondOpenWhileAFileIsOpenDoesNothing) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
    ASSERT_TRUE(OpenBytes(own.Bytes()).Ok());
    EXPECT_EQ(ReviewOpener::Open(file, path, prompt).status, BdfOpenStatus::Busy);
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_EQ(file.RecordCount(), 3);
}

// Broken and hostile headers: each ends with its message, no file open.
TEST_F(BdfReaderTest, BrokenHeadersFailWithTheirMessage) {
    // Two electrodes and status; each case changes one part of this base.
    const auto base = [] {
        ForeignBdf foreign;
        foreign.signals = {{"A1"}, {"A2"}, StatusSignal()};
        return foreign;
    };
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        const char* message;  // nullptr: fails without a message
    };
    const std::vector<Case> cases = {
        {"short main header", [&] { return std::vector<uint8_t>(100, ' '); },
         "Error reading file header: wrong size of main header"},
        {"no signals",
         [&] {
             auto f = base();
             f.ns = "0";
             return f.Bytes();
         },
         nullptr},
        {"negative signals",
         [&] {
             auto f = base();
             f.ns = "-3";
             return f.Bytes();
         },
         nullptr},
        {"unreadable signal count",
         [&] {
             auto f = base();
             f.ns = "abc";
             return f.Bytes();
         },
         nullptr},
        {"header larger than the file",
         [&] {
             auto f = base();
             // 9999 signals would need 256 * 10000 header bytes, more than the file holds.
             f.ns = "9999";
             return f.Bytes();
         },
         "Error reading file header (whole): wrong size"},
        {"header cut short",
         [&] {
             auto b = base().Bytes();
             // Three signals need 4 * 256 header bytes, and 3 * 256 + 10 cuts into the last signal
             // block.
             b.resize(3 * 256 + 10);
             return b;
         },
         "Error reading file header (whole): wrong size"},
        {"negative samples per record",
         [&] {
             auto f = base();
             // Signal numbers in messages count from 1, so signals[1], A2, is signal 2; no records
             // are written for sizes that cannot be.
             f.signals[1].samplesPerRecord = "-4";
             f.records = 0;
             return f.Bytes();
         },
         "Error reading file header: bad number of samples per record of signal 2"},
        {"unreadable samples per record",
         [&] {
             auto f = base();
             f.signals[2].samplesPerRecord = "four";
             f.records = 0;
             return f.Bytes();
         },
         "Error reading file header: bad number of samples per record of signal 3"},
        {"no samples in a record",
         [&] {
             auto f = base();
             for (auto& s : f.signals) s.samplesPerRecord = "0";
             return f.Bytes();
         },
         "Error reading file header: no samples in a data record"},
        {"record too large to address",
         [&] {
             auto f = base();
             // Nine signals of 99999999 samples make 899999991 samples, about 2.7e9 bytes of
             // 24-bit data per record.
             f.signals.insert(f.signals.begin(), 6, ForeignSignal{"X"});
             for (auto& s : f.signals) s.samplesPerRecord = "99999999";
             f.records = 0;
             return f.Bytes();
         },
         "Error reading file header: data record too large"},
        {"zero duration",
         [&] {
             auto f = base();
             f.duration = "0";
             return f.Bytes();
         },
         "Error reading file header: bad duration of a data record"},
        {"unreadable duration",
         [&] {
             auto f = base();
             f.duration = "one";
             return f.Bytes();
         },
         "Error reading file header: bad duration of a data record"},
        {"rate beyond int",
         [&] {
             auto f = base();
             // 99999 samples in 0.00001 s is a rate near 1e10, beyond int, reported as a bad
             // duration.
             f.duration = "0.00001";
             for (auto& s : f.signals) s.samplesPerRecord = "99999";
             f.records = 0;
             return f.Bytes();
         },
         "Error reading file header: bad duration of a data record"},
        {"different electrode rates",
         [&] {
             auto f = base();
             // A2 at 8 samples per record differs from A1's rate.
             f.signals[1].samplesPerRecord = "8";
             return f.Bytes();
         },
         "Can't process file with different acquizition rates"},
        {"header only",
         [&] {
             auto f = base();
             f.records = 0;
             // No records, and the 35 trailing bytes fall short of one record.
             f.trailingBytes = 35;
             return f.Bytes();
         },
         "No records in file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that each case sees only its own prompts.
        prompt.Clear();
        const BdfOpenResult result = OpenBytes(c.bytes());
        EXPECT_FALSE(result.Ok());
        EXPECT_EQ(file.State(), BdfFileState::None);
        // A signal count that is zero, negative or unreadable ends as NoSignals without any
        // message.
        if (c.message == nullptr) {
            EXPECT_EQ(result.status, BdfOpenStatus::NoSignals);
            EXPECT_TRUE(prompt.entries.empty());
            continue;
        }
        // Every other case shows exactly one error, with caption ERROR and the error icon, and
        // asks nothing.
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, c.message);
        EXPECT_EQ(prompt.entries[0].caption, "ERROR");
        EXPECT_EQ(prompt.entries[0].icon, PromptIcon::Error);
        EXPECT_FALSE(prompt.entries[0].question);
    }
}

// A missing path fails to open, and a folder opens but its header cannot be read; each gives one
// message and leaves no file open.
TEST_F(BdfReaderTest, UnopenableAndUnreadablePathsFail) {
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {dir / "missing.bdf", "Error opening file"},
        {dir.Path().string(), "Error reading file header"},  // a folder opens but cannot be read
    };
    for (const auto& c : cases) {
        prompt.Clear();
        EXPECT_FALSE(ReviewOpener::Open(file, c.path, prompt).Ok());
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, c.message);
        EXPECT_EQ(prompt.entries[0].caption, "ERROR");
        EXPECT_EQ(file.State(), BdfFileState::None);
    }
}

// The reader alone tells nothing: it gives the review file, or the text the
// front end shows, and leaves the record-count question to it.
TEST(BdfReaderAloneTest, GivesTheReviewFileOrTheReason) {
    // BdfReader::Open takes no prompt: a count mismatch is only reported through CountsDiffer and
    // CountQuestion, and the review file it returns decodes records itself.
    TempFolder dir;
    OwnBdf own;
    own.layout = OwnLayout({{0, "Fp1"}, {1, "Fz"}}, 256, 1000, true);
    own.closed = false;  // "-1" records in the header, 3 found
    own.annotate = [](int64_t r, uint8_t* area) {
        WriteCntAnnotation(area, static_cast<double>(r), 0.0, 0x0101);
    };
    const std::string path = dir / "P001_240201_1020_.bdf";
    WriteBytes(path, own.Bytes());

    BdfOpenResult opened = BdfReader::Open(path);
    ASSERT_TRUE(opened.Ok()) << opened.message;
    ASSERT_NE(opened.file, nullptr);
    EXPECT_TRUE(opened.CountsDiffer());
    EXPECT_EQ(opened.CountQuestion(),
              "Nuber of records mismatch.\n(-1 records in header, 3 found)\nCorrect?");
    ReviewFile& review = *opened.file;
    EXPECT_EQ(review.Path(), path);
    EXPECT_EQ(review.Title(), "P001_240201_1020_");
    EXPECT_EQ(review.RecordsFound(), 3);
    EXPECT_EQ(review.Table().channels.size(), 2u);
    AnnotationFields fields;
    ASSERT_TRUE(review.DecodeRecord(2, fields));
    EXPECT_EQ(fields.kind, "cnt");
    EXPECT_FALSE(review.DecodeRecord(3, fields));

    // A failure gives status Failed, the text the front end would show and no file.
    const BdfOpenResult missing = BdfReader::Open(dir / "missing.bdf");
    EXPECT_EQ(missing.status, BdfOpenStatus::Failed);
    EXPECT_EQ(missing.message, "Error opening file");
    EXPECT_EQ(missing.file, nullptr);
}

// TitleOf takes the file name after the last slash up to its first dot, so the dot in the folder
// "a.b" does not count and ".v2.bdf" is dropped whole.
TEST(BdfReaderTitleTest, TitleStopsAtTheFirstDot) {
    EXPECT_EQ(BdfReader::TitleOf("/data/VEP/P001/P001_240201.v2.bdf"), "P001_240201");
    EXPECT_EQ(BdfReader::TitleOf("plain"), "plain");
    EXPECT_EQ(BdfReader::TitleOf("/a.b/name.bdf"), "name");
}

}  // namespace
}  // namespace ondrix
