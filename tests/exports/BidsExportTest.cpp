// Recordings placed into a BIDS dataset: the copy, the sidecars, the events
// from the trigger inputs and what a refused or failed export leaves.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bdf/ReaderTestSupport.h"
#include "exports/BidsExport.h"
#include "exports/BidsParticipant.h"
#include "exports/BidsRecordings.h"
#include "support/FileText.h"

namespace ondrix::test {
namespace {

namespace fs = std::filesystem;
using namespace ondrix::testing;

// Splits a text file into lines and each line at tabs. A trailing tab adds no empty last cell, and
// an empty line gives an empty row.
std::vector<std::vector<std::string>> Table(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Every file under `root` with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    // A missing root gives an empty snapshot, so a dataset that was never made compares equal to
    // one that stays unmade.
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Folders enter with empty contents, so a folder that is added or removed still changes
        // the snapshot.
        files[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : std::vector<uint8_t>{};
    }
    return files;
}

// Physical values of every signal as EDF readers compute them from the
// header: (digital - dmin) * (pmax - pmin) / (dmax - dmin) + pmin.
std::vector<std::vector<double>> PhysicalSignals(const std::string& path) {
    // EDF main header: the number of data records sits at byte 236 (8 characters) and the number
    // of signals at byte 252 (4 characters).
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const auto field = [&](std::size_t offset, std::size_t width) {
        return std::string(bytes.begin() + offset, bytes.begin() + offset + width);
    };
    const int ns = std::stoi(field(252, 4));
    const int records = std::stoi(field(236, 8));
    // Signal headers store each field for all signals in turn. The offset of field f skips the
    // widths of earlier fields times ns, then k widths within it. Fields 3 to 6 are the physical
    // and digital minimum and maximum, and field 8 is the samples per record.
    const auto number = [&](int f, int k) {
        const std::size_t widths[] = {16, 80, 8, 8, 8, 8, 8, 80, 8, 32};
        std::size_t offset = 256;
        for (int i = 0; i < f; ++i) offset += widths[i] * ns;
        return std::stod(field(offset + static_cast<std::size_t>(k) * widths[f], widths[f]));
    };
    std::vector<std::vector<double>> signals(static_cast<std::size_t>(ns));
    // Data start after the 256-byte main header and 256 header bytes per signal.
    std::size_t at = static_cast<std::size_t>(ns + 1) * 256;
    for (int r = 0; r < records; ++r) {
        for (int k = 0; k < ns; ++k) {
            const double pmin = number(3, k), pmax = number(4, k);
            const double dmin = number(5, k), dmax = number(6, k);
            const int spr = static_cast<int>(number(8, k));
            // BDF samples are 24 bits, three bytes each.
            for (int i = 0; i < spr; ++i, at += 3) {
                const double digital = Get24(bytes.data() + at);
                signals[k].push_back((digital - dmin) * (pmax - pmin) / (dmax - dmin) + pmin);
            }
        }
    }
    // Every byte must be used up, so a file size that disagrees with the header fails here.
    EXPECT_EQ(at, bytes.size());
    return signals;
}

// The export as a colleague sharing the dataset runs it: as another user
// when the tests run as root, who could read any file.
BidsExportResult ExportAsColleague(const std::string& source, const BidsExportOptions& options) {
    // Without root, the current user is already refused others' files, so the export runs in this
    // process.
    if (::geteuid() != 0) return BidsExport::Export(source, options);
    int channel[2];
    // The child reports through a pipe: a first byte of 1 or 0 for ok, followed by the message.
    if (::pipe(channel) != 0) return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        constexpr uid_t kNobody = 65534;
        // Supplementary groups and the group go before the user, since after setuid the process
        // can no longer change them; any failure exits with 2 and writes nothing.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(2);
        }
        const BidsExportResult result = BidsExport::Export(source, options);
        const std::string report = (result.ok ? "1" : "0") + result.message;
        const bool sent = ::write(channel[1], report.data(), report.size()) ==
                          static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 2);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    // Reads until the child's end closes; the parent's own write end was closed first, so end of
    // file does arrive.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that could not drop its rights or write its report leaves nothing to read.
    if (report.empty()) return {false, "the colleague's export did not report"};
    return {report[0] == '1', report.substr(1)};
}

class BidsExportTest : public ::testing::Test {
  protected:
    // Default options: task rest and run 1 under the test's dataset root.
    BidsExportOptions Options(const std::string& subject, const std::string& run = "1") {
        BidsExportOptions options;
        options.root = root;
        options.subject = subject;
        options.task = "rest";
        options.run = run;
        return options;
    }

    // The path the export should have written for a suffix, built from the export's own folder and
    // stem names.
    std::string RunFile(const BidsExportOptions& options, const std::string& suffix) {
        return (fs::path(root) / BidsExport::RunFolder(options) /
                (BidsExport::RunStem(options) + suffix))
            .string();
    }

    std::string Own(const std::string& name, const OwnBdf& own) {
        const std::string path = dir / name;
        WriteBytes(path, own.Bytes());
        return path;
    }

    static OwnBdf Plain() {
        OwnBdf own;
        // Three labelled channels at 256 Hz, which the channels table later expects.
        own.layout = OwnLayout({{0, "Fp1"}, {256, "HEOG"}, {257, "GSR"}}, 256, 1000, false);
        return own;
    }

    TempFolder dir;
    // A member, so a test can point it at a new dataset before calling Options.
    std::string root = dir / "dataset";
};

// A trigger every 500 ms: one row per change of the inputs, at the sample
// where the simulator made it; the copy reads as the original and differs
// from it in the patient field only.
TEST_F(BidsExportTest, ContinuousRecordingGivesTheSimulatorsTriggerChanges) {
    const SimRecording rec = RecordContinuous(dir / "cont.bdf", true);
    const std::vector<uint8_t> original = ReadBytes(rec.path);
    const BidsExportOptions options = Options("01");
    const BidsExportResult result = BidsExport::Export(rec.path, options);
    ASSERT_TRUE(result.ok) << result.message;

    // Five seconds at 2048 Hz.
    const int64_t samples = 5 * 2048;
    std::vector<std::vector<std::string>> want = {
        {"onset", "duration", "sample", "value", "trial_type"}};
    uint32_t previous = 0;
    for (int64_t s = 0; s < samples; ++s) {
        // Only the sixteen input bits count as trigger values.
        const uint32_t inputs = ExpectedValue(1, rec.firstFrame + s) & 0xFFFFu;
        if (inputs == previous) continue;
        previous = inputs;
        std::ostringstream onset;
        onset.precision(17);
        onset << static_cast<double>(s) / 2048;
        want.push_back({onset.str(), "0", std::to_string(s), std::to_string(inputs), "trigger"});
    }
    ASSERT_EQ(want.size(), 22u);  // the inputs at the start, two edges of ten pulses
    std::vector<std::vector<std::string>> got = Table(RunFile(options, "_events.tsv"));
    for (std::size_t r = 1; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), 5u);
        // Printed again with 17 digits, so the exported onset compares as the same double rather
        // than as the same text.
        got[r][0] = [&] {
            std::ostringstream onset;
            onset.precision(17);
            onset << std::strtod(got[r][0].c_str(), nullptr);
            return onset.str();
        }();
    }
    EXPECT_EQ(got, want);

    const std::string copy = RunFile(options, "_eeg.bdf");
    const std::vector<uint8_t> copied = ReadBytes(copy);
    ASSERT_EQ(copied.size(), original.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        // Bytes 8 to 87 are the EDF patient field, the only part the export rewrites.
        if (i >= 8 && i < 88) continue;
        ASSERT_EQ(copied[i], original[i]) << "byte " << i;
    }
    // Without keepIdentity, the patient field becomes the subject label followed by three X
    // fields.
    EXPECT_EQ(std::string(copied.begin() + 8, copied.begin() + 88), Padded("01 X X X", 80));
    // The source file stays untouched.
    EXPECT_EQ(ReadBytes(rec.path), original);
    EXPECT_EQ(PhysicalSignals(copy), PhysicalSignals(rec.path));

    // Every signal as EDF readers list them, the annotation signal first; the
    // rig labels channel i "Li": touchproof inputs are known by position.
    const auto channels = Table(RunFile(options, "_channels.tsv"));
    // The header row plus seven signals. These are three EEG, three misc counting the annotation
    // signal, and the trigger, which matches the counts in the sidecar.
    ASSERT_EQ(channels.size(), 8u);
    EXPECT_EQ(channels[1], (std::vector<std::string>{"Annotat", "MISC", "n/a", "64", "good"}));
    EXPECT_EQ(channels[4],
              (std::vector<std::string>{"EEG L31", "EEG", "\xC2\xB5V", "2048", "good"}));
    EXPECT_EQ(channels[5],
              (std::vector<std::string>{"EEG L256", "MISC", "\xC2\xB5V", "2048", "good"}));
    EXPECT_EQ(channels[7],
              (std::vector<std::string>{"EEG Trigger", "TRIG", "n/a", "2048", "good"}));

    const std::string sidecar = ReadText(RunFile(options, "_eeg.json"));
    for (const char* line : {"\"RecordingType\": \"continuous\"", "\"SamplingFrequency\": 2048",
                             "\"RecordingDuration\": 5", "\"EEGChannelCount\": 3",
                             "\"MiscChannelCount\": 3", "\"TriggerChannelCount\": 1",
                             "\"PowerLineFrequency\": 50", "\"SoftwareFilters\": \"n/a\""}) {
        EXPECT_NE(sidecar.find(line), std::string::npos) << line << "\n" << sidecar;
    }
}

// Record starts of a gated file come from its annotations, with the gap.
TEST_F(BidsExportTest, GatedAndTriggeredFilesListTheirRecordStarts) {
    const SimRecording gated = RecordGated(dir / "gated.bdf");
    BidsExportOptions options = Options("01");
    ASSERT_TRUE(BidsExport::Export(gated.path, options).ok);
    std::vector<std::vector<std::string>> starts;
    for (const auto& row : Table(RunFile(options, "_events.tsv"))) {
        // Trigger rows are dropped, leaving the rows from the record-start annotations.
        if (row[4] != "trigger") starts.push_back(row);
    }
    // The fourth record starts at 5 s but at sample 6144, three records in: two seconds pass in
    // time with no stored samples.
    EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{
                          {"onset", "duration", "sample", "value", "trial_type"},
                          {"0", "1", "0", "n/a", "NEW"},
                          {"1", "1", "2048", "n/a", "cnt"},
                          {"2", "1", "4096", "n/a", "cnt"},
                          {"5", "1", "6144", "n/a", "NEW"}}));
    EXPECT_NE(ReadText(RunFile(options, "_eeg.json")).find("\"discontinuous\""), std::string::npos);

    const SimRecording triggered = RecordTriggered(dir / "trig.bdf");
    options.run = "2";
    ASSERT_TRUE(BidsExport::Export(triggered.path, options).ok);
    const auto rows = Table(RunFile(options, "_events.tsv"));
    int records = 0;
    // One Trg row per triggered record.
    for (const auto& row : rows) records += row[4] == "Trg" ? 1 : 0;
    EXPECT_GE(records, 3);
    const std::string sidecar = ReadText(RunFile(options, "_eeg.json"));
    EXPECT_NE(sidecar.find("\"epoched\""), std::string::npos) << sidecar;
    EXPECT_NE(sidecar.find("\"EpochLength\": 1"), std::string::npos) << sidecar;
}

// Every annotation put in while recording is a row at its own time and its
// sample in the stored data, even one written in a later record.
TEST_F(BidsExportTest, AnnotationsFromOutsideAreRowsAtTheirSamples) {
    const SimRecording notes =
        RecordAnnotated(dir / "notes.bdf", {{0, {100, "block 1 start"}},
                                            {1, {2048 - 1, "last of record 0"}},
                                            {6, {2048 + 5, "late, for record 1"}},
                                            {9, {3 * 2048, "tab\there"}}});
    BidsExportOptions options = Options("01");
    ASSERT_TRUE(BidsExport::Export(notes.path, options).ok);
    std::vector<std::vector<std::string>> rows;
    bool sorted = true;
    double last = -1;
    for (const auto& row : Table(RunFile(options, "_events.tsv"))) {
        if (row[0] == "onset") continue;
        const double onset = std::stod(row[0]);
        // Rows must be ordered by onset across triggers and annotations alike.
        sorted = sorted && onset >= last;
        last = onset;
        if (row[4] != "trigger") rows.push_back(row);
    }
    EXPECT_TRUE(sorted);
    // Onsets to 100 ns below the sample's time: 100 / 2048 s is 0.048828125 s.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"0.0488281", "0", "100", "n/a", "block 1 start"},
                        {"0.9995117", "0", "2047", "n/a", "last of record 0"},
                        {"1.0024414", "0", "2053", "n/a", "late, for record 1"},
                        {"3", "0", "6144", "n/a", "tab here"}}));
}

TEST_F(BidsExportTest, KeepIdentityCopiesEveryByteAndChannelsFollowTheirLabels) {
    const std::string plain = Own("plain.bdf", Plain());
    // An empty run leaves the run entity out of the file name, as the expected path shows.
    BidsExportOptions options = Options("02", "");
    // keepIdentity keeps the header's patient field, so the copy equals the source byte for byte.
    options.keepIdentity = true;
    options.session = "A";
    options.lineFrequency = 60;
    ASSERT_TRUE(BidsExport::Export(plain, options).ok);
    EXPECT_EQ(RunFile(options, "_eeg.bdf"),
              (fs::path(root) / "sub-02/ses-A/eeg/sub-02_ses-A_task-rest_eeg.bdf").string());
    EXPECT_EQ(ReadBytes(RunFile(options, "_eeg.bdf")), ReadBytes(plain));
    EXPECT_EQ(Table(RunFile(options, "_channels.tsv")),
              (std::vector<std::vector<std::string>>{
                  {"name", "type", "units", "sampling_frequency", "status"},
                  {"Fp1", "EEG", "\xC2\xB5V", "256", "good"},
                  {"HEOG", "EOG", "\xC2\xB5V", "256", "good"},
                  {"GSR", "MISC", "\xC2\xB5V", "256", "good"},
                  {"Trigger", "TRIG", "n/a", "256", "good"}}));
    const std::string sidecar = ReadText(RunFile(options, "_eeg.json"));
    EXPECT_NE(sidecar.find("\"PowerLineFrequency\": 60"), std::string::npos);
    // 256 Hz is below every amplifier rate: the data were decimated.
    EXPECT_NE(sidecar.find("\"Decimation\""), std::string::npos) << sidecar;
}

// Subjects get one row each, with sex and age at the recording date.
TEST_F(BidsExportTest, ParticipantsGetOneRowPerSubject) {
    OwnBdf own = Plain();
    own.patient = "P001 M 02-FEB-1980 Test_Person";  // 44 on 01-FEB-2024 minus a day
    const std::string first = Own("a.bdf", own);
    own.patient = "P002 F 01-FEB-1990 X";
    const std::string second = Own("b.bdf", own);
    ASSERT_TRUE(BidsExport::Export(first, Options("01", "1")).ok);
    // A second run of the same subject adds no second row.
    ASSERT_TRUE(BidsExport::Export(first, Options("01", "2")).ok);
    ASSERT_TRUE(BidsExport::Export(second, Options("02", "1")).ok);
    EXPECT_EQ(Table(root + "/participants.tsv"),
              (std::vector<std::vector<std::string>>{
                  {"participant_id", "sex", "age"}, {"sub-01", "M", "43"}, {"sub-02", "F", "34"}}));

    // A table of the lab's own keeps its columns; unknown cells are n/a.
    WriteText(root + "/participants.tsv", "participant_id\tage\tgroup\nsub-01\t43\tA\n");
    ASSERT_TRUE(BidsExport::Export(second, Options("03")).ok);
    // The lab's column order stays; the new row fills age and writes n/a for group.
    EXPECT_EQ(ReadText(root + "/participants.tsv"),
              "participant_id\tage\tgroup\nsub-01\t43\tA\nsub-03\t34\tn/a\n");
    const std::string description = ReadText(root + "/dataset_description.json");
    EXPECT_NE(description.find("\"BIDSVersion\""), std::string::npos);
    WriteText(root + "/dataset_description.json",
              "{\"Name\": \"mine\", \"BIDSVersion\": \"1.9.0\"}");
    ASSERT_TRUE(BidsExport::Export(second, Options("04")).ok);
    // A description the lab wrote is left exactly as it was.
    EXPECT_EQ(ReadText(root + "/dataset_description.json"),
              "{\"Name\": \"mine\", \"BIDSVersion\": \"1.9.0\"}");
}

TEST(BdfDateTest, AgeInWholeYearsAtTheRecordingDate) {
    const struct {
        const char* patient;
        const char* recording;
        const char* startDate;
        const char* sex;
        const char* age;
    } cases[] = {
        {"P1 F 02-MAY-1951 Anna_Berg", "Startdate 05-JAN-2024 X X X", "05.01.24", "F", "72"},
        {"P1 M 05-JAN-2000 X", "Startdate 05-JAN-2024 X X X", "", "M", "24"},
        {"P1 M 06-JAN-2000 X", "Startdate 05-JAN-2024 X X X", "", "M", "23"},
        {"P1 X 29-FEB-2000 X", "X", "28.02.01", "n/a", "0"},  // start date field when no Startdate
        {"P1 X X X", "Startdate 05-JAN-2024", "", "n/a", "n/a"},
        {"P1 M 31-FEB-2000 X", "Startdate 05-JAN-2024", "", "M", "n/a"},  // no such day
        {"P1 F 01-JAN-2030 X", "Startdate 05-JAN-2024", "", "F", "n/a"},  // born later
        {"", "", "", "n/a", "n/a"},
    };
    for (const auto& c : cases) {
        // Sex comes from the second patient field. Age compares the birth date with the Startdate
        // of the recording field, or with the start date field when there is none: 29-FEB-2000 to
        // 28.02.01 is a day short of a year, so 0.
        const BidsParticipant p = BidsParticipant::FromHeader(c.patient, c.recording, c.startDate);
        EXPECT_EQ(p.sex, c.sex) << c.patient;
        EXPECT_EQ(p.age, c.age) << c.patient << " / " << c.recording;
    }
}

// A refused or failed export leaves the dataset exactly as it was.
TEST_F(BidsExportTest, RefusalsAndFailuresLeaveNothingBehind) {
    const std::string plain = Own("plain.bdf", Plain());
    // Sources that must be refused: one never closed and one with seven stray bytes after its
    // records.
    OwnBdf open = Plain();
    open.closed = false;
    const std::string unclosed = Own("open.bdf", open);
    OwnBdf cut = Plain();
    cut.trailingBytes = 7;
    const std::string cutOff = Own("cut.bdf", cut);
    // Run 01 exists so that "same run again" has something to clash with; the plain file named
    // file makes a root beneath it impossible.
    ASSERT_TRUE(BidsExport::Export(plain, Options("01")).ok);
    WriteText(dir / "file", "x");

    struct Case {
        const char* what;
        std::string source;
        BidsExportOptions options;
        const char* message;
    };
    // Each case starts from subject 02 with one option changed.
    const auto with = [&](auto change) {
        BidsExportOptions options = Options("02");
        change(options);
        return options;
    };
    const std::vector<Case> cases = {
        {"same run again", plain, Options("01"), "exported before (--force replaces it)"},
        {"subject with a path", plain, with([](auto& o) { o.subject = "../x"; }),
         "not a BIDS label"},
        {"subject with sub-", plain, with([](auto& o) { o.subject = "sub-01"; }),
         "not a BIDS label"},
        {"empty task", plain, with([](auto& o) { o.task = ""; }), "--task is missing"},
        {"session with a blank", plain, with([](auto& o) { o.session = "a b"; }),
         "not a BIDS label"},
        {"run with a letter", plain, with([](auto& o) { o.run = "1a"; }), "not a run number"},
        {"line frequency", plain, with([](auto& o) { o.lineFrequency = 55; }), "50 or 60"},
        {"never closed", unclosed, Options("02"), "does not verify"},
        {"cut-off record", cutOff, Options("02"), "does not verify"},
        {"missing file", dir / "none.bdf", Options("02"), "none.bdf"},
        {"root under a file", plain, with([&](auto& o) { o.root = dir / "file/dataset"; }),
         "cannot create the folder"},
    };
    // Snapshot of the whole temporary folder, sources included, so no case may change any file.
    const auto before = Snapshot(dir.Path());
    for (const Case& c : cases) {
        const BidsExportResult result = BidsExport::Export(c.source, c.options);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.message.find(c.message), std::string::npos)
            << c.what << ": " << result.message;
        // Messages must fit on one line.
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(Snapshot(dir.Path()), before) << c.what;
    }

    // A folder that cannot be written: the run's files fail after the
    // subject's folders were made, which go again.
    if (::geteuid() != 0) {
        ::chmod(root.c_str(), 0555);
        // The root stays readable but not writable. Root would pass the mode bits, so this part
        // runs only for other users.
        const BidsExportResult result = BidsExport::Export(plain, Options("05"));
        ::chmod(root.c_str(), 0755);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
    BidsExportOptions force = Options("01");
    force.force = true;
    // With force, run 01 succeeds after all the refusals.
    EXPECT_TRUE(BidsExport::Export(plain, force).ok);
}

// A participants table the export cannot read is never written back from
// what could be read: the export is refused and every row stays.
TEST_F(BidsExportTest, AParticipantsTableThatCannotBeReadIsLeftAsItWas) {
    const std::string plain = Own("plain.bdf", Plain());
    // A shared dataset: the colleague's export must reach into it.
    ::chmod(dir.Path().c_str(), 0755);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
        std::function<void(const std::string&)> mend;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a colleague's table with no read access",
         [](const std::string& path) { ::chmod(path.c_str(), 0); },
         [](const std::string& path) { ::chmod(path.c_str(), 0644); }, "Permission denied"},
        {"a folder in its place",
         [](const std::string& path) {
             fs::remove_all(path);
             fs::create_directory(path);
             WriteText(path + "/rows", "sub-01\n");
         },
         [](const std::string&) {}, "Is a directory"},
    };
    for (const Case& c : cases) {
        // Each case gets its own dataset, named by its index.
        root = dir / (std::string("dataset-") + std::to_string(&c - cases.data()));
        ASSERT_TRUE(BidsExport::Export(plain, Options("01")).ok) << c.what;
        ::chmod(root.c_str(), 0777);
        const std::string table = root + "/participants.tsv";
        // Spoiling and mending once before the snapshot records the table as mend leaves it; for
        // the folder case, mend leaves the folder in place.
        c.spoil(table);
        c.mend(table);
        const auto before = Snapshot(root);
        c.spoil(table);
        // Run as another user, who cannot read a file of mode 0.
        const BidsExportResult result = ExportAsColleague(plain, Options("02"));
        c.mend(table);
        EXPECT_FALSE(result.ok) << c.what;
        // The message names the table's path and the system's reason.
        EXPECT_NE(result.message.find("cannot read " + table + ": " + c.reason), std::string::npos)
            << c.what << ": " << result.message;
        EXPECT_EQ(Snapshot(root), before) << c.what;
    }
}

// In a shared dataset a colleague's table, readable but not ours, gets the
// subject's row as before.
TEST_F(BidsExportTest, AColleaguesReadableTableGetsTheSubjectsRow) {
    const std::string plain = Own("plain.bdf", Plain());
    ::chmod(dir.Path().c_str(), 0755);
    ASSERT_TRUE(BidsExport::Export(plain, Options("01")).ok);
    ::chmod(root.c_str(), 0777);
    // The colleague can read the table and, with the root open to all, write into the dataset.
    const BidsExportResult result = ExportAsColleague(plain, Options("02"));
    ASSERT_TRUE(result.ok) << result.message;
    // The header plus the rows for 01 and 02.
    EXPECT_EQ(Table(root + "/participants.tsv").size(), 3u);
}

// A link planted at a name an export might write first is never followed.
TEST_F(BidsExportTest, LinksPlantedAtLikelyTemporaryNamesAreNotFollowed) {
    const std::string plain = Own("plain.bdf", Plain());
    ASSERT_TRUE(BidsExport::Export(plain, Options("01")).ok);
    const std::string victim = dir / "victim";
    WriteText(victim, "mine\n");
    // Symlinks at names a temporary file could take, pointing at a file outside the dataset.
    for (const char* name : {".participants.tsv.part", ".participants.tsv.tmp"}) {
        fs::create_symlink(victim, fs::path(root) / name);
    }
    const BidsExportResult result = BidsExport::Export(plain, Options("02"));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(ReadText(victim), "mine\n");
    // The table must have been replaced by a real file, not written through a link.
    EXPECT_FALSE(fs::is_symlink(root + "/participants.tsv"));
    EXPECT_EQ(Table(root + "/participants.tsv").size(), 3u);
}

// A lab's batch script runs exports of many subjects into one root at
// once: every export succeeds and every subject gets its row.
TEST_F(BidsExportTest, ExportsIntoOneRootSideBySideKeepEveryParticipant) {
    const std::string plain = Own("plain.bdf", Plain());
    constexpr int kSubjects = 20;
    constexpr int kAtOnce = 8;
    // A shared counter hands out subjects 1 to 20, and each thread takes the next until all are
    // taken.
    std::atomic<int> next{1};
    // Indexed by subject with slot 0 unused; each slot is written by one thread only.
    std::vector<BidsExportResult> results(kSubjects + 1);
    // All eight threads wait here, so their exports begin together and overlap.
    std::latch start(kAtOnce);
    std::vector<std::thread> exports;
    for (int t = 0; t < kAtOnce; ++t) {
        exports.emplace_back([&] {
            start.arrive_and_wait();
            for (int s; (s = next.fetch_add(1)) <= kSubjects;) {
                const std::string subject = (s < 10 ? "0" : "") + std::to_string(s);
                results[s] = BidsExport::Export(plain, Options(subject));
            }
        });
    }
    for (std::thread& thread : exports) thread.join();
    std::set<std::string> want = {"participant_id"};
    for (int s = 1; s <= kSubjects; ++s) {
        EXPECT_TRUE(results[s].ok) << s << ": " << results[s].message;
        want.insert(std::string("sub-") + (s < 10 ? "0" : "") + std::to_string(s));
    }
    std::set<std::string> got;
    const auto rows = Table(root + "/participants.tsv");
    for (const auto& row : rows) got.insert(row.at(0));
    // A row count equal to the set's size means no subject got two rows.
    EXPECT_EQ(rows.size(), want.size());
    EXPECT_EQ(got, want);
    for (const auto& [name, bytes] : Snapshot(root)) {
        // No temporary or backup file may be left in the dataset.
        EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with(".part") || name.ends_with(".old"))
            << name;
    }
}

// --force replaces a run only once the new one is wholly in place: when a
// later file cannot take its place the earlier run comes back whole.
TEST_F(BidsExportTest, AFailedForcedExportKeepsTheEarlierRun) {
    const std::string first = Own("first.bdf", Plain());
    OwnBdf longer = Plain();
    // Four records, so the new copy differs in size from the first.
    longer.records = 4;
    const std::string second = Own("second.bdf", longer);
    BidsExportOptions options = Options("01");
    ASSERT_TRUE(BidsExport::Export(first, options).ok);
    const std::string sidecar = RunFile(options, "_events.json");
    // Turning the events sidecar into a folder with content makes the forced export fail when that
    // file is put in place.
    fs::remove(sidecar);
    fs::create_directory(sidecar);
    WriteText(sidecar + "/notes", "kept\n");

    const auto before = Snapshot(root);
    options.force = true;
    const BidsExportResult result = BidsExport::Export(second, options);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(sidecar + " is a folder"), std::string::npos) << result.message;
    EXPECT_EQ(Snapshot(root), before);
    // The copy still has the first source's size.
    EXPECT_EQ(ReadBytes(RunFile(options, "_eeg.bdf")).size(), ReadBytes(first).size());
}

}  // namespace
}  // namespace ondrix::test
