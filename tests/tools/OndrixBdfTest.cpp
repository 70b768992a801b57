/*
 * Runs the ondrix-bdf tool as a child process on BDF files built in memory and checks its exit
 * code, stdout and stderr. Run builds a shell command line, sends both streams into files in the
 * fixture's TempFolder and reads them back. Write puts a file's bytes into the same folder and
 * returns the path to pass as an argument. Continuous builds the file most tests start from: two
 * channels, read back as three one-second records. The tests cover info, verify, repair,
 * export-mat, bids and the error paths, and each test's files go away with its folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bdf/ReaderTestSupport.h"
#include "exports/MatFileReader.h"
#include "support/CommaLocale.h"
#include "support/FileText.h"

namespace ondrix {
namespace {

using namespace ondrix::testing;
using test::ReadText;

// exitCode starts at -1 and stays -1 when the tool was killed by a signal rather than exiting.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class OndrixBdfTest : public ::testing::Test {
  protected:
    // `env`: variables set for this run only.
    ToolRun Run(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env = {}) {
        // Each variable is written as NAME='value' in front of the command, so the shell sets it
        // for this one command and leaves the test's own environment alone.
        std::string command;
        for (const auto& [key, value] : env) command += key + "='" + value + "' ";
        // The tool's path and every argument are wrapped in single quotes, so the shell passes
        // spaces and slashes through unchanged.
        command += std::string("'") + ONDRIX_BIN_DIR + "/ondrix-bdf'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        // Both streams go to the same two files on every call, so a later Run overwrites them and
        // each ToolRun holds only its own output.
        command += " >'" + (dir / "stdout") + "' 2>'" + (dir / "stderr") + "'";
        const int status = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status, not the exit code; WIFEXITED and WEXITSTATUS take the
        // code out of it.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;  // -1: killed by a signal
        run.out = ReadText(dir / "stdout");
        run.err = ReadText(dir / "stderr");
        return run;
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir / name;
        WriteBytes(path, bytes);
        return path;
    }

    // Record 0 carries a NEW annotation and record r a cnt annotation with onset r seconds, which
    // is what info prints as "NEW +0.000" and "cnt +1.000". When closed is false the header's
    // record count is left unwritten; verify reports it as -1 and repair fills it in.
    static OwnBdf Continuous(bool bdfPlus, bool closed) {
        OwnBdf own;
        own.layout = OwnLayout({{0, "Fp1"}, {1, "Fz"}}, 256, 1000, bdfPlus);
        own.closed = closed;
        own.annotate = [](int64_t r, uint8_t* area) {
            if (r == 0)
                WriteNewAnnotation(area, 0.0, 0x0003, 0x0003, 0);
            else
                WriteCntAnnotation(area, static_cast<double>(r), 0.0, 0x0003);
        };
        return own;
    }

    TempFolder dir;
};

TEST_F(OndrixBdfTest, InfoPrintsTheSummaryAndOneLinePerRecord) {
    // A plain BDF has no annotations, so each record line shows only its number and its onset:
    // 0.000, 1.000, 2.000.
    const ToolRun plain = Run({"info", Write("plain.bdf", Continuous(false, true).Bytes())});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(plain.out.starts_with("\n plain\n\nStart Date and Time\n01.02.24  10.20.30\n"));
    EXPECT_NE(plain.out.find(" 3 records\nof 1.000 s each\n"), std::string::npos);
    EXPECT_TRUE(plain.out.ends_with("\n  1  0.000\n  2  1.000\n  3  2.000\n")) << plain.out;

    // In BDF+ each line also shows the annotation kind and three hex fields, and only the first
    // record, the NEW one, has a nonzero second field.
    const ToolRun plus = Run({"info", Write("plus.bdf", Continuous(true, true).Bytes())});
    EXPECT_EQ(plus.exitCode, 0) << plus.err;
    EXPECT_TRUE(
        plus.out.ends_with("\n  1  NEW  +0.000  0003 0003 0000\n"
                           "  2  cnt  +1.000  0003 0000 0000\n"
                           "  3  cnt  +2.000  0003 0000 0000\n"))
        << plus.out;
    EXPECT_EQ(plus.err, "");
}

TEST_F(OndrixBdfTest, VerifyPassesAClosedFile) {
    // A closed file's header count matches the 3 records found, so verify prints OK and no "repair
    // would" line.
    const ToolRun good = Run({"verify", Write("good.bdf", Continuous(true, true).Bytes())});
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("records: 3 in header, 3 found"), std::string::npos) << good.out;
    EXPECT_NE(good.out.find("annotations: NEW 1 cnt 2"), std::string::npos) << good.out;
    EXPECT_TRUE(good.out.ends_with("OK\n"));
    EXPECT_EQ(good.out.find("repair would"), std::string::npos) << good.out;
}

// A file with the larger annotation signal and annotations put in from
// outside: verify passes and counts them, info lists them under their record.
TEST_F(OndrixBdfTest, AnnotationsFromOutsideAreCountedAndListed) {
    OwnBdf own = Continuous(true, true);
    own.layout.extraAnnotations = true;
    // Each record gets 12 annotations of 60 characters, onset r*10'000'000 + i*4'882 ticks, placed
    // after the bytes its cnt annotation uses. In record 1, annotation 11 is at 10'000'000 +
    // 53'702 ticks, which info prints as +1.0053702. That makes 3 x 12 = 36, plus the one in
    // record 1 carrying control characters: 37.
    own.annotate = [](int64_t r, uint8_t* area) {
        WriteCntAnnotation(area, static_cast<double>(r), 0.0, 0x0003);
        std::string lists;
        for (int i = 0; i < 12; ++i) {
            std::string text = "r" + std::to_string(r) + " n" + std::to_string(i) + " ";
            text.resize(60, '-');
            lists += AnnotationList(OnsetOfTicks(r * 10'000'000 + i * 4'882), text);
        }
        if (r == 1) lists += AnnotationList("+1.5", "bell\x07\x1B[2J");
        std::copy(lists.begin(), lists.end(), area + UsedAnnotationBytes(area, 192));
    };
    const std::string path = Write("notes.bdf", own.Bytes());
    const ToolRun verify = Run({"verify", path});
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("annotations: cnt 3, 37 put in from outside\n"), std::string::npos)
        << verify.out;
    const ToolRun info = Run({"info", path});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("  2  cnt  +1.000  0003 0000 0000\n"
                            "       +1.000  r1 n0 ----"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("       +1.0053702  r1 n11 ---"), std::string::npos) << info.out;
    // info prints each of the two control characters in the last annotation as a space, so the
    // screen sees "bell  [2J".
    EXPECT_NE(info.out.find("       +1.5  bell  [2J\n  3  cnt"), std::string::npos) << info.out;
}

// A count the header lacks and bytes of a record cut off after the last
// whole one: verify names each and what repair would do, changing nothing;
// repair writes the count and cuts the bytes, and then verify passes.
TEST_F(OndrixBdfTest, VerifyNamesWhatRepairFixesAndRepairFixesIt) {
    struct Case {
        const char* name;
        bool closed;
        int trailing;
        std::vector<std::string> verifySays;
        std::vector<std::string> repairSays;
    };
    // A file never closed has no record count, so verify gives this line and the one below, and
    // repair writes "0000003 " at byte 236.
    const std::string count = "problem: Nuber of records mismatch. (-1 records in header, 3 found)";
    const std::string writeCount =
        "change the record count at byte 236 from \"-1      \" to "
        "\"0000003 \"";
    // The cases are cut-off bytes alone, a missing count plus cut-off bytes, and a missing count
    // alone; each leads verify to exit 1 and repair to exit 0.
    const Case cases[] = {
        {"closed, 5 bytes after the records",
         true,
         5,
         {"problem: 5 bytes of a cut-off record after the last whole record",
          "repair would cut off the 5 bytes of the cut-off record, leaving "},
         {"cutting off the 5 bytes", "cut-off record removed"}},
        {"never closed, 50 bytes after the records",
         false,
         50,
         {count, "problem: 50 bytes of a cut-off record after the last whole record",
          "repair would " + writeCount,
          "repair would cut off the 50 bytes of the cut-off record, leaving "},
         {"changing the record count", "cutting off the 50 bytes", "record count written"}},
        {"never closed, whole records",
         false,
         0,
         {count, "repair would " + writeCount},
         {"changing the record count", "record count written"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnBdf own = Continuous(true, c.closed);
        own.trailingBytes = c.trailing;
        const std::vector<uint8_t> before = own.Bytes();
        const std::string path = Write("damaged.bdf", before);

        const ToolRun verify = Run({"verify", path});
        EXPECT_EQ(verify.exitCode, 1);
        // The "leaving" lines end with the size left after the cut. For the first case that is the
        // file's length minus 5, for the second minus 50.
        const std::string whole =
            std::to_string(before.size() - static_cast<std::size_t>(c.trailing)) + " bytes";
        for (std::string line : c.verifySays) {
            if (line.ends_with("leaving ")) line += whole;
            EXPECT_NE(verify.out.find(line + "\n"), std::string::npos) << line << "\n"
                                                                       << verify.out;
        }
        EXPECT_TRUE(verify.out.ends_with("FAILED\n")) << verify.out;
        EXPECT_EQ(verify.err, "") << "verify asks nothing";
        // verify changes nothing on disk: the file matches the bytes written before it ran.
        EXPECT_EQ(ReadBytes(path), before);

        const ToolRun repair = Run({"repair", path});
        EXPECT_EQ(repair.exitCode, 0) << repair.err;
        for (const std::string& text : c.repairSays) {
            EXPECT_NE(repair.out.find(text), std::string::npos) << text << "\n" << repair.out;
        }
        std::vector<uint8_t> after = ReadBytes(path);
        ASSERT_EQ(after.size(), before.size() - static_cast<std::size_t>(c.trailing));
        // A closed file keeps its own count field, and an unclosed one gets "0000003 ". Copying
        // the original field back then lets one whole-file comparison show that nothing but the
        // count and the length changed.
        const std::string countField =
            c.closed ? std::string(before.begin() + 236, before.begin() + 244) : "0000003 ";
        EXPECT_EQ(std::string(after.begin() + 236, after.begin() + 244), countField);
        std::copy(before.begin() + 236, before.begin() + 244, after.begin() + 236);
        EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin()))
            << "only the count and the cut-off bytes change";

        const ToolRun again = Run({"verify", path});
        EXPECT_EQ(again.exitCode, 0) << again.out;
        // Once repaired, a second repair finds nothing left to change.
        EXPECT_NE(Run({"repair", path}).out.find("nothing to change"), std::string::npos);
    }
}

// Started in a comma-decimal environment (the tool takes the environment's
// locale, as the window does), what it prints keeps the point.
TEST_F(OndrixBdfTest, PrintedNumbersKeepTheirPointInACommaLocale) {
    std::string why;
    const std::optional<std::string> folder = test::CommaLocale::Folder(why);
    // When no comma-decimal locale can be set up on the machine, the test is skipped with the
    // reason Folder gave.
    if (!folder) GTEST_SKIP() << why;
    const std::map<std::string, std::string> comma = test::CommaLocale::Environment(*folder);

    OwnBdf half = Continuous(false, true);
    // 500-ms records make every printed duration and onset a fraction, so a comma would show up in
    // "0.500".
    half.layout.recordMs = 500;
    const std::string path = Write("half.bdf", half.Bytes());
    const ToolRun info = Run({"info", path}, comma);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find(" 3 records\nof 0.500 s each\n"), std::string::npos) << info.out;
    EXPECT_TRUE(info.out.ends_with("\n  1  0.000\n  2  0.500\n  3  1.000\n")) << info.out;

    const ToolRun verify = Run({"verify", path}, comma);
    EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("record of 0.500 s (500 ms)"), std::string::npos) << verify.out;
}

// A file written with "0,500" as its record duration (by a writer that
// followed a comma-decimal locale) opens with 500-ms records; verify names the
// field and repair puts the point in, changing nothing else.
TEST_F(OndrixBdfTest, ADurationWithADecimalCommaIsReadReportedAndRepaired) {
    OwnBdf half = Continuous(true, true);
    half.layout.recordMs = 500;
    const std::vector<uint8_t> good = half.Bytes();
    // Bytes 244 to 251 hold the 8-character record duration field; byte 245 is its decimal point,
    // which the next line turns into a comma.
    ASSERT_EQ(std::string(good.begin() + 244, good.begin() + 252), "0.500   ");
    std::vector<uint8_t> bytes = good;
    bytes[245] = ',';
    const std::string path = Write("comma.bdf", bytes);

    const ToolRun info = Run({"info", path});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find(" 3 records\nof 0.500 s each\n"), std::string::npos) << info.out;

    const ToolRun verify = Run({"verify", path});
    EXPECT_EQ(verify.exitCode, 1);
    EXPECT_NE(verify.out.find("record of 0.500 s (500 ms)"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("problem: record duration field \"0,500   \" is not a number with "
                              "a decimal point"),
              std::string::npos)
        << verify.out;

    const ToolRun repair = Run({"repair", path});
    EXPECT_EQ(repair.exitCode, 0) << repair.err;
    EXPECT_NE(repair.out.find("changing the record duration at byte 244 from \"0,500   \" to "
                              "\"0.500   \""),
              std::string::npos)
        << repair.out;
    // repair puts back exactly the bytes of the good file, so the point was the only change.
    EXPECT_EQ(ReadBytes(path), good);
    EXPECT_EQ(Run({"verify", path}).exitCode, 0);
}

TEST_F(OndrixBdfTest, ExportMatWritesTheFileAndCountsTheRecords) {
    const std::string mat = dir / "out.mat";
    // The source is left unclosed; the tool still writes the MAT file, reports it on stdout and
    // notes on stderr an answer of Yes.
    const ToolRun run = Run({"export-mat", Write("rec.bdf", Continuous(true, false).Bytes()), mat});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3 records written to " + mat + "\n");
    EXPECT_NE(run.err.find("answered Yes"), std::string::npos);
    const std::vector<MatVariable> variables = ReadMatFile(mat);
    ASSERT_FALSE(variables.empty());
    EXPECT_EQ(variables.back().name, "CommandString");
}

TEST_F(OndrixBdfTest, ErrorsGoToStderrWithAFailingExit) {
    // One header with -4 samples per record for its first signal, and one declaring zero signals;
    // both must be refused while the header is read.
    ForeignBdf hostile;
    hostile.signals = {{"A1"}, StatusSignal()};
    hostile.signals[0].samplesPerRecord = "-4";
    hostile.records = 0;
    ForeignBdf empty;
    empty.ns = "0";
    empty.signals = {{"A1"}};

    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    } cases[] = {
        {{"info", dir / "missing.bdf"}, 1, "ERROR: Error opening file\n"},
        {{"verify", Write("hostile.bdf", hostile.Bytes())},
         1,
         "ERROR: Error reading file header: bad number of samples per record of signal 1\n"},
        {{"info", Write("empty.bdf", empty.Bytes())}, 1, "the header names no signals"},
        {{"export-mat", Write("rec.bdf", Continuous(false, true).Bytes()), dir / "no/x.mat"},
         1,
         "ERROR: Error opening file\n"},
        {{"convert", "x"}, 2, "usage: ondrix-bdf"},
        {{}, 2, "usage: ondrix-bdf"},
    };
    // Every failure goes to stderr with stdout empty: exit 1 for a file that cannot be opened,
    // read or written, 2 for a bad command line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The export's own cases are the recording tests'; here what the command
// line adds: its options, one line on each outcome and the exit codes. The
// fixture's inputs change at every sample but its first: 767 events.
TEST_F(OndrixBdfTest, BidsTakesItsOptionsAndSaysWhatItDidInOneLine) {
    const std::string file = Write("rec.bdf", Continuous(true, true).Bytes());
    const std::string unclosed = Write("open.bdf", Continuous(true, false).Bytes());
    const std::string root = dir / "ds";
    const std::vector<std::string> base = {"bids", file, "--root", root, "--task", "rest"};
    // with() adds options to the base command and can swap in another source file. For example,
    // with({"--subject", "02"}, unclosed) runs bids on open.bdf.
    const auto with = [&](std::vector<std::string> more, const std::string& source = {}) {
        std::vector<std::string> args = base;
        if (!source.empty()) args[1] = source;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The path follows from subject 01, session 2, task rest and run 3 in the first and third
    // cases.
    const std::string bdf = root + "/sub-01/ses-2/eeg/sub-01_ses-2_task-rest_run-3_eeg.bdf";
    const struct {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string text;  // stdout when 0, else stderr
    } cases[] = {
        {"export", with({"--subject", "01", "--session", "2", "--run", "3", "--line-freq", "60"}),
         0, bdf + ": 3 records, 767 events, patient field de-identified\n"},
        {"again", with({"--subject", "01", "--session", "2", "--run", "3"}), 1,
         "ondrix-bdf bids: " + bdf +
             " exists: this run was exported before (--force replaces it)\n"},
        {"forced",
         with({"--subject", "01", "--session", "2", "--run", "3", "--force", "--keep-identity"}), 0,
         bdf + ": 3 records, 767 events, patient field kept\n"},
        {"unverified", with({"--subject", "02"}, unclosed), 1, "does not verify"},
        {"no subject", with({}), 2, "ondrix-bdf bids: --subject is missing\n"},
        {"bad label", with({"--subject", "a/b"}), 2, "\"a/b\" is not a BIDS label"},
        {"line frequency", with({"--subject", "01", "--line-freq", "50Hz"}), 2, "50 or 60 Hz"},
        {"no value", with({"--subject"}), 2, "ondrix-bdf bids: --subject needs a value\n"},
        {"unknown option", with({"--subject", "01", "--sesion", "1"}), 2,
         "unknown argument \"--sesion\""},
        {"no file", {"bids", "--root", root}, 2, "no BDF file given"},
    };
    // The cases share root and run in order: "again" fails because "export" made the file, and
    // "forced" replaces it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(run.out, c.text);
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
            // A failure is reported in a single line on stderr.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
    // After the forced export with --keep-identity, the exported file equals the source byte for
    // byte.
    EXPECT_EQ(ReadBytes(bdf), ReadBytes(file));  // --keep-identity
    // The unverified run for subject 02 left no folder behind.
    EXPECT_FALSE(std::filesystem::exists(root + "/sub-02"));
}

}  // namespace
}  // namespace ondrix
