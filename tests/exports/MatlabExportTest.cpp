/*
 * Tests the export of an opened recording to a MAT-file. Each test writes a recording with the
 * test helpers, opens it through ReviewOpener into the fixture's BdfFile, runs
 * MatlabExport::Export and reads the output back with ReadMatFile. The fixture's Export passes
 * every result to Tell, so the ScriptedPrompt holds exactly what a user would be shown; OpenOwn
 * clears the prompt after opening, so only export messages are counted. The checks cover variable
 * order and shapes, sample scaling, annotation bytes and fields, and time axes, including
 * triggered records. The failure paths are unreadable records, cancel, running out of memory and
 * output that cannot be opened, and in each of them no new output may remain and an earlier file
 * must stay untouched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bdf/AnnotationDecoder.h"
#include "exports/MatFileReader.h"
#include "exports/MatlabExport.h"
#include "recording/BdfFile.h"
#include "recording/RecordingTimeBase.h"
#include "recording/ReviewOpener.h"
#include "settings/ProgramSettings.h"

namespace ondrix {
namespace {

using namespace ondrix::testing;

// uV per stored unit of the program's own files, and the rule of the export.
double OwnMicrovolts(int32_t sample) {
    // The gain is the physical span over the digital span, times 32; the later division by 32
    // cancels that factor, so a sample of 0 gives 0.0 and every other sample scales linearly.
    const double gain = (262143.0 - -262144.0) / (8388607.0 - -8388608.0) * 1.0 * 32.0;
    return gain * (sample + 0.0) / 32;
}

// One expected variable: its name, the type code (1 for the text variables and 0 for the numeric
// ones in the expectations below), and its row and column counts.
struct Shape {
    const char* name;
    int32_t type;
    int32_t rows;
    int32_t cols;
};

class MatlabExportTest : public ::testing::Test {
  protected:
    // Writes the file under a fixed name, because FileTitle is expected to be that name without
    // its extension.
    void OpenOwn(const OwnBdf& own) {
        bdfPath = dir / "P001_240201_1020_.bdf";
        WriteBytes(bdfPath, own.Bytes());
        ASSERT_TRUE(ReviewOpener::Open(file, bdfPath, prompt).Ok());
        // Opening may leave messages in the prompt; clearing them lets the tests count only what
        // the export shows.
        prompt.Clear();
    }

    // Exported, and told as a front end tells it.
    MatlabExportResult Export(const std::string& out, const MatlabExport::Progress& progress = {}) {
        const MatlabExportResult result = MatlabExport::Export(file, out, progress);
        // Tell puts the message, caption and icon into the prompt, or puts nothing there for a
        // success-free cancel.
        result.Tell(prompt);
        return result;
    }
    MatlabExportResult Export() { return Export(matPath); }

    // The variables in file order, checked against the expected shapes.
    std::map<std::string, MatVariable> ReadChecked(const std::vector<Shape>& shapes) {
        // A name that appears twice keeps its last variable in byName but is still listed twice in
        // names, so the order check catches it.
        const std::vector<MatVariable> variables = ReadMatFile(matPath);
        std::map<std::string, MatVariable> byName;
        std::vector<std::string> names;
        for (const MatVariable& v : variables) {
            names.push_back(v.name);
            byName[v.name] = v;
        }
        std::vector<std::string> expected;
        for (const Shape& s : shapes) expected.push_back(s.name);
        EXPECT_EQ(names, expected);
        for (const Shape& s : shapes) {
            SCOPED_TRACE(s.name);
            // operator[] inserts an empty variable for a missing name, so its shape check fails
            // along with the order check.
            const MatVariable& v = byName[s.name];
            EXPECT_EQ(v.type, s.type);
            EXPECT_EQ(v.rows, s.rows);
            EXPECT_EQ(v.cols, s.cols);
        }
        return byName;
    }

    TempFolder dir;
    std::string bdfPath;
    // Initialised from dir, so dir must stay declared before it.
    std::string matPath = dir / "out.mat";
    ProgramSettings settings;
    // Built from settings, which is declared just above and so is constructed first.
    BdfFile file{settings};
    ScriptedPrompt prompt;
};

TEST_F(MatlabExportTest, ContinuousBdfPlusFileWritesEveryVariableInOrder) {
    OwnBdf own;
    // With 256 samples per second and 500 ms per record, each record holds 128 samples, which
    // matches the 128 columns of every RecNNNNN.
    own.layout = OwnLayout({{0, "Fp1"}, {257, "EXG2"}}, 256, 500, true);
    // Record 0 carries a NEW annotation with its three words; each later record carries a cnt
    // annotation 0.5 s further on, so record 2 sits at 2.0 s.
    own.annotate = [](int64_t r, uint8_t* area) {
        if (r == 0) {
            WriteNewAnnotation(area, 1.0, 0x0105, 0x0104, 0x0002);
        } else {
            WriteCntAnnotation(area, 1.0 + 0.5 * static_cast<double>(r), 1.0, 0x0105);
        }
    };
    OpenOwn(own);
    const MatlabExportResult result = Export();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.records, 3);
    ASSERT_EQ(prompt.entries.size(), 1u);
    EXPECT_EQ(prompt.entries[0].text,
              "Data written to file. \n\n      Type\n\n eval(CommandString)\n\n to build 3-d "
              "array (channesl*time*records)");
    EXPECT_EQ(prompt.entries[0].caption, "Data Written to file");
    EXPECT_EQ(prompt.entries[0].icon, PromptIcon::Information);

    // The annotation-derived variables (Annotation through RecTime) have one row per record;
    // Trigger is transposed, with 128 samples down and 3 records across.
    auto vars = ReadChecked({{"FileTitle", 1, 1, 17},
                             {"LocalPatient", 1, 1, 80},
                             {"LocalRecording", 1, 1, 80},
                             {"NumberOfChannels", 0, 1, 1},
                             {"NumberOfRecords", 0, 1, 1},
                             {"ChanNames", 1, 2, 8},
                             {"Rec00001", 0, 2, 128},
                             {"Rec00002", 0, 2, 128},
                             {"Rec00003", 0, 2, 128},
                             {"Annotation", 1, 3, 192},
                             {"Latency", 0, 3, 1},
                             {"Type", 1, 3, 3},
                             {"TWORD", 1, 3, 4},
                             {"TSET", 1, 3, 4},
                             {"TCLR", 1, 3, 4},
                             {"RecTime", 0, 3, 128},
                             {"RecNames", 1, 3, 8},
                             {"Trigger", 0, 128, 3},
                             {"times", 0, 1, 128},
                             {"srate", 0, 1, 1},
                             {"CommandString", 1, 1, 129}});

    EXPECT_EQ(vars["FileTitle"].Row(0), "P001_240201_1020_");
    EXPECT_EQ(vars["LocalPatient"].Row(0), Padded(own.patient, 80));
    EXPECT_EQ(vars["LocalRecording"].Row(0), Padded(own.recording, 80));
    EXPECT_EQ(vars["NumberOfChannels"].At(0, 0), 2);
    EXPECT_EQ(vars["NumberOfRecords"].At(0, 0), 3);
    EXPECT_EQ(vars["ChanNames"].Row(0), "Fp1     ");
    EXPECT_EQ(vars["ChanNames"].Row(1), "EXG2    ");

    for (int r = 0; r < 3; ++r) {
        // Each RecNames row is the name of one record variable, the same lookup that
        // CommandString's eval performs.
        const MatVariable& rec = vars[vars["RecNames"].Row(r)];
        ASSERT_EQ(rec.name, "Rec0000" + std::to_string(r + 1));
        for (int k = 0; k < 2; ++k) {
            for (int l = 0; l < 128; ++l) {
                // Signal 0 is the annotation signal.
                ASSERT_DOUBLE_EQ(rec.At(k, l), OwnMicrovolts(SampleValue(k + 1, r, l)))
                    << r << " " << k << " " << l;
            }
        }
        std::vector<uint8_t> area(192, 0);
        own.annotate(r, area.data());
        for (int c = 0; c < 192; ++c) {
            // The raw area bytes are compared as signed char, so a byte of 0x80 or more is
            // expected as a negative number.
            ASSERT_EQ(vars["Annotation"].At(r, c), static_cast<signed char>(area[c])) << c;
        }
        for (int i = 0; i < 128; ++i) {
            // Only the low 16 bits of each status sample end up in Trigger.
            ASSERT_EQ(vars["Trigger"].At(i, r), StatusValue(r, i) & 0xFFFF);
        }
    }

    // RecTime restarts from the NEW annotation: record 1 at 0.5 s is 0.5 s after it, so sample 17
    // of record 1 is expected at 17/256 + 0.5.
    const double shifts[] = {0.0, 0.5, 1.0};  // NEW, then seconds since it
    const char* words[] = {"0105", "0105", "0105"};
    const char* sets[] = {"0104", "0000", "0000"};
    const char* clrs[] = {"0002", "0000", "0000"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(vars["Latency"].At(r, 0), 1.0 + 0.5 * r);
        EXPECT_EQ(vars["Type"].Row(r), r == 0 ? "NEW" : "cnt");
        EXPECT_EQ(vars["TWORD"].Row(r), words[r]);
        EXPECT_EQ(vars["TSET"].Row(r), sets[r]);
        EXPECT_EQ(vars["TCLR"].Row(r), clrs[r]);
        for (int l = 0; l < 128; l += 17) {
            EXPECT_DOUBLE_EQ(vars["RecTime"].At(r, l), l / 256.0 + shifts[r]);
        }
    }
    for (int l = 0; l < 128; ++l) EXPECT_DOUBLE_EQ(vars["times"].At(0, l), l / 256.0);
    EXPECT_EQ(vars["srate"].At(0, 0), 256);
    // zeros takes channels, samples and records from the file, here 2, 128 and 3; the loop then
    // moves each RecNNNNN into a slice and clears it.
    EXPECT_EQ(vars["CommandString"].Row(0),
              "data = zeros(2, 128, 3); for k = 1:NumberOfRecords, data(:,:,k) = "
              "eval(RecNames(k,:)); clear(RecNames(k,:)); end; clear RecNames;");
}

// With the larger annotation signal every byte of it is in Annotation, the
// annotations put in from outside among them, and the data stays in place.
TEST_F(MatlabExportTest, TheLargerAnnotationSignalIsExportedWhole) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "Fp1"}, {257, "EXG2"}}, 256, 500, true);
    own.layout.extraAnnotations = true;
    // The area is the size of the extended annotation signal in bytes, three per sample.
    constexpr int areaBytes = kExtendedAnnotationSamples * 3;
    own.annotate = [](int64_t r, uint8_t* area) {
        WriteCntAnnotation(area, 1.0 + 0.5 * static_cast<double>(r), 1.0, 0x0105);
        // Lists up to the area's last bytes.
        size_t used = UsedAnnotationBytes(area, static_cast<size_t>(areaBytes));
        // The loop appends lists while more than 40 bytes remain free, so the area is filled
        // almost to its last byte.
        for (int i = 0; used + 40 < static_cast<size_t>(areaBytes); ++i) {
            const std::string list = AnnotationList("+1.25", "note " + std::to_string(i));
            std::copy(list.begin(), list.end(), area + used);
            used += list.size();
        }
    };
    OpenOwn(own);
    ASSERT_TRUE(Export().ok);
    const std::vector<MatVariable> variables = ReadMatFile(matPath);
    std::map<std::string, MatVariable> vars;
    for (const MatVariable& v : variables) vars[v.name] = v;
    ASSERT_EQ(vars["Annotation"].rows, 3);
    // Annotation keeps the full width of the larger signal rather than the 192 bytes of the normal
    // one.
    ASSERT_EQ(vars["Annotation"].cols, areaBytes);
    for (int r = 0; r < 3; ++r) {
        std::vector<uint8_t> area(static_cast<size_t>(areaBytes), 0);
        own.annotate(r, area.data());
        for (int c = 0; c < areaBytes; ++c) {
            ASSERT_EQ(vars["Annotation"].At(r, c), static_cast<signed char>(area[c])) << c;
        }
        const MatVariable& rec = vars["Rec0000" + std::to_string(r + 1)];
        for (int k = 0; k < 2; ++k) {
            for (int l = 0; l < 128; ++l) {
                ASSERT_DOUBLE_EQ(rec.At(k, l), OwnMicrovolts(SampleValue(k + 1, r, l)));
            }
        }
        EXPECT_EQ(vars["Type"].Row(r), "cnt");
    }
}

TEST_F(MatlabExportTest, PlainFileHasNoAnnotationVariables) {
    OwnBdf own;
    // 128 samples per second over 1000 ms gives 128 samples per record, while the status signal
    // runs at 256, which is why Trigger has 256 rows.
    own.layout = OwnLayout({{0, "A1"}, {1, "A2"}, {2, "A3"}}, 128, 1000, false, 256);
    own.records = 1;
    OpenOwn(own);
    ASSERT_TRUE(Export().ok);

    // Without an annotation signal there is no Annotation, Latency, Type, TWORD, TSET, TCLR or
    // RecTime; TRIGsrate appears, holding the status rate.
    auto vars = ReadChecked({{"FileTitle", 1, 1, 17},
                             {"LocalPatient", 1, 1, 80},
                             {"LocalRecording", 1, 1, 80},
                             {"NumberOfChannels", 0, 1, 1},
                             {"NumberOfRecords", 0, 1, 1},
                             {"ChanNames", 1, 3, 8},
                             {"Rec00001", 0, 3, 128},
                             {"RecNames", 1, 1, 8},
                             {"Trigger", 0, 256, 1},
                             {"times", 0, 1, 128},
                             {"srate", 0, 1, 1},
                             {"TRIGsrate", 0, 1, 1},
                             {"CommandString", 1, 1, 129}});
    for (int l = 0; l < 128; ++l) {
        EXPECT_DOUBLE_EQ(vars["times"].At(0, l), l / 128.0);
        ASSERT_DOUBLE_EQ(vars["Rec00001"].At(2, l), OwnMicrovolts(SampleValue(2, 0, l)));
    }
    EXPECT_EQ(vars["srate"].At(0, 0), 128);
    EXPECT_EQ(vars["TRIGsrate"].At(0, 0), 256);
    EXPECT_TRUE(vars["CommandString"].Row(0).starts_with("data = zeros(3, 128, 1); for k"));
}

// A foreign file with a physical offset and a millivolt unit.
TEST_F(MatlabExportTest, ValuesFollowEachChannelsDisplayScale) {
    ForeignBdf foreign;
    foreign.signals = {{"A1", "Active", "mV", "-100", "100", "-32768", "32767", "4"},
                       {"A2", "Active", "uV", "100", "200", "0", "100", "4"},
                       StatusSignal()};
    bdfPath = dir / "foreign.bdf";
    WriteBytes(bdfPath, foreign.Bytes());
    ASSERT_TRUE(ReviewOpener::Open(file, bdfPath, prompt).Ok());
    ASSERT_TRUE(Export().ok);
    auto variables = ReadMatFile(matPath);
    // The variables are in order: the three header strings, the two counts, ChanNames and Rec00001
    // take indexes 0 to 6, so Rec00002 is at index 7.
    const MatVariable& rec = variables[7];
    ASSERT_EQ(rec.name, "Rec00002");
    // A1 spans 200 mV over 65535 steps; the factor of 1000 turns millivolts into the microvolts of
    // the export, and the factor of 32 is divided out again below.
    const double mvGain = 200.0 / 65535.0 * 1000.0 * 32.0;
    for (int l = 0; l < 4; ++l) {
        EXPECT_DOUBLE_EQ(rec.At(0, l), mvGain * (SampleValue(0, 1, l) + 64.0) / 32);
        // For A2 the spans are equal, so its gain is 32.0 and cancels the division: a sample of 5
        // is expected as 3205.
        EXPECT_DOUBLE_EQ(rec.At(1, l), 32.0 * (SampleValue(1, 1, l) + 3200.0) / 32);
    }
}

// Labels that fill the 8-character field of another program's file.
TEST_F(MatlabExportTest, ChannelNamesKeepAllEightCharacters) {
    ForeignBdf foreign;
    foreign.signals = {{"Channel1"}, {"Channel2"}, StatusSignal()};
    bdfPath = dir / "foreign.bdf";
    WriteBytes(bdfPath, foreign.Bytes());
    ASSERT_TRUE(ReviewOpener::Open(file, bdfPath, prompt).Ok());
    ASSERT_TRUE(Export().ok);
    std::map<std::string, MatVariable> byName;
    for (const MatVariable& v : ReadMatFile(matPath)) byName[v.name] = v;
    EXPECT_EQ(byName["ChanNames"].Row(0), "Channel1");
    EXPECT_EQ(byName["ChanNames"].Row(1), "Channel2");
}

TEST_F(MatlabExportTest, TriggeredRecordsPutTheTriggerAtTimeZero) {
    // 200 ms of pre-trigger data at 2048 Hz, triggers at status samples 5000 and 9001.
    const int rate = 2048;
    // 200 ms at 2048 Hz is 409.6 samples, rounded down to 409.
    const int preTrigger = 409;
    RecordingTimeBase timeBase;
    timeBase.Reset(rate);
    timeBase.SetStartTime(133'500'000'000'000'000);
    // The first record begins 409 samples before the first trigger, at status sample 4591.
    timeBase.FixFirst(5000 - preTrigger);
    const int64_t triggers[] = {5000, 9001};
    OwnBdf own;
    own.layout = OwnLayout({{0, "Fp1"}}, rate, 1000, true);
    own.records = 2;
    own.annotate = [&](int64_t r, uint8_t* area) {
        const int64_t n = triggers[r];
        WriteTrgAnnotation(area, timeBase.Seconds(n - preTrigger), timeBase.Seconds(n), 0x0001,
                           0x0001, 0);
    };
    OpenOwn(own);
    ASSERT_TRUE(Export().ok);

    auto variables = ReadMatFile(matPath);
    std::map<std::string, MatVariable> vars;
    for (const MatVariable& v : variables) vars[v.name] = v;
    const double start = vars["times"].At(0, 0);
    // 409 samples before the trigger is 409/2048, about 0.1997 s, so either rounding to the
    // millisecond or the nominal 200 ms is accepted.
    EXPECT_TRUE(start == -0.2 || start == -0.199) << start;
    for (int l = 0; l < rate; l += 101) {
        // For a triggered file, the times of record 0 coincide with its own RecTime row.
        EXPECT_DOUBLE_EQ(vars["times"].At(0, l), vars["RecTime"].At(0, l));
        EXPECT_DOUBLE_EQ(vars["times"].At(0, l), l / 2048.0 + start);
    }
    EXPECT_EQ(vars["Type"].Row(1), "Trg");
    EXPECT_EQ(vars["TSET"].Row(1), "0001");
    // Latency is measured from the first record's trigger, so it is 0.0 for that record.
    EXPECT_DOUBLE_EQ(vars["Latency"].At(0, 0), 0.0);
}

TEST_F(MatlabExportTest, UnreadableRecordStopsTheExportAndRemovesTheOutput) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
    own.records = 3;
    OpenOwn(own);
    // The file loses its last records after it was opened.
    const auto recordBytes = static_cast<off_t>(file.TotalSamples()) * 3;
    // Truncating to one and a half records leaves record 1 whole and cuts record 2 short; one
    // record is taken as TotalSamples() samples of 3 bytes each.
    ASSERT_EQ(::truncate(bdfPath.c_str(), file.DataStart() + recordBytes + recordBytes / 2), 0);

    const MatlabExportResult result = Export();
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(prompt.entries.size(), 1u);
    // Records are counted from 1 in the message, so the half record is record 2.
    EXPECT_EQ(prompt.entries[0].text, "Error reading record 2");
    EXPECT_EQ(prompt.entries[0].caption, "ERROR");
    EXPECT_EQ(prompt.entries[0].icon, PromptIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(matPath));
}

TEST_F(MatlabExportTest, CancelStopsAfterTheRecordWrittenAndRemovesTheOutput) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
    own.records = 5;
    OpenOwn(own);
    std::vector<std::pair<int64_t, int64_t>> told;
    // Progress is called after each record with the count done and the total; returning false at
    // done == 2 stops the export after the second record.
    const MatlabExportResult result = Export(matPath, [&](int64_t done, int64_t total) {
        told.emplace_back(done, total);
        return done < 2;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    // No call follows the false return, so exactly two calls are recorded.
    EXPECT_EQ(told, (std::vector<std::pair<int64_t, int64_t>>{{1, 5}, {2, 5}}));
    EXPECT_TRUE(prompt.entries.empty()) << "a cancel is no error";
    EXPECT_FALSE(std::filesystem::exists(matPath));
}

// An export that does not finish leaves the file it was to replace as it
// was, and nothing beside it.
TEST_F(MatlabExportTest, AnUnfinishedExportKeepsTheFileItWasToReplace) {
    // Each case starts from a fresh open and an existing out.mat that the export would replace.
    enum class Stop { UnreadableRecord, Cancel, OutOfMemory };
    struct Case {
        const char* name;
        Stop stop;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a record cannot be read", Stop::UnreadableRecord, {"Error reading record 2"}},
        {"the operator cancels", Stop::Cancel, {}},
        {"memory runs out", Stop::OutOfMemory, {"Not enough memory to export this file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnBdf own;
        own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
        own.records = 3;
        OpenOwn(own);
        if (c.stop == Stop::UnreadableRecord) {
            const auto recordBytes = static_cast<off_t>(file.TotalSamples()) * 3;
            ASSERT_EQ(::truncate(bdfPath.c_str(), file.DataStart() + recordBytes + recordBytes / 2),
                      0);
        }
        const std::vector<uint8_t> old = {'o', 'l', 'd'};
        // Written after opening, so the export must leave these three bytes unchanged.
        WriteBytes(matPath, old);

        const MatlabExportResult result = Export(matPath, [&](int64_t done, int64_t) {
            // The exception is thrown from inside the export's progress call, so it must be caught
            // there and reported as a memory failure.
            if (c.stop == Stop::OutOfMemory) throw std::bad_alloc();
            return c.stop != Stop::Cancel || done < 2;
        });
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.cancelled, c.stop == Stop::Cancel);
        std::vector<std::string> shown;
        for (const auto& entry : prompt.entries) shown.push_back(entry.text);
        EXPECT_EQ(shown, c.shown);
        // The old output survives byte for byte, whatever stopped the export.
        EXPECT_EQ(ReadBytes(matPath), old);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        // Only the recording and the old output remain, so nothing written on the way is left in
        // the folder.
        EXPECT_EQ(names, (std::vector<std::string>{"P001_240201_1020_.bdf", "out.mat"}));
        // Closing lets the next case reopen a rewritten file at the same path.
        file.Close();
    }
}

TEST_F(MatlabExportTest, OutputThatCannotBeCreatedOrIsTheRecordingFails) {
    OwnBdf own;
    own.layout = OwnLayout({{0, "A1"}}, 256, 1000, false);
    OpenOwn(own);
    const std::vector<uint8_t> before = ReadBytes(bdfPath);
    // One output is in a folder that does not exist, and the other is the open recording itself;
    // both must fail before anything is written.
    for (const std::string& out : {dir / "missing/out.mat", bdfPath}) {
        SCOPED_TRACE(out);
        prompt.Clear();
        EXPECT_FALSE(Export(out).ok);
        ASSERT_EQ(prompt.entries.size(), 1u);
        EXPECT_EQ(prompt.entries[0].text, "Error opening file");
        EXPECT_EQ(prompt.entries[0].caption, "ERROR");
    }
    // Exporting onto the recording's own path has not touched its bytes.
    EXPECT_EQ(ReadBytes(bdfPath), before);
}

TEST_F(MatlabExportTest, NothingToExportWithoutAnOpenFile) {
    // With no file opened the export fails without showing a message and without creating the
    // output.
    EXPECT_FALSE(Export().ok);
    EXPECT_TRUE(prompt.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(matPath));
}

}  // namespace
}  // namespace ondrix
