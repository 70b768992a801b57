/*
 * Tests creating, writing and closing recording files. It covers NewFile's dialogs, the folder
 * proposed and created from the storage settings, cancelled dialogs and failed creates, and how
 * records reach the disk. Frames are fed through the fixture, and kGate marks frame 5, so records
 * of 100 frames are cut from there, each written at the frame after it ends (record 0 at frame
 * 105). Failures are forced with a file size limit, by removing or replacing the file by name, and
 * with a FailingFileIo. Each test then checks what the operator was shown, RecordingFileState, and
 * the file left on disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/StatusWord.h"
#include "platform/FileTime.h"
#include "recording/FileLifecycle.h"
#include "recording/NewFileDialogs.h"
#include "recording/RecordingDescription.h"
#include "recording/RecordingFileState.h"
#include "recording/RecordingFixture.h"
#include "recording/RecordingTexts.h"
#include "support/AnsweredFileDialogs.h"
#include "support/FailingFileIo.h"
#include "support/FileText.h"

namespace ondrix::test {
namespace {

namespace fs = std::filesystem;

// Fields in LocalTime order: 31 January 2024, 14:25:07, millisecond 0, day of week 3.
const LocalTime kNow{2024, 1, 31, 14, 25, 7, 0, 3};

class FileLifecycleTest : public RecordingFixture {
  protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        // The data folder is named but not created. NewFile makes it only when the operator
        // agrees.
        data = folder / "data";
        settings.Folder = data;
        dialogs = Answering();
    }
    // A description with codes P001 and VEP, saved as chosen.bdf in the
    // folder the save dialog opens in (the test's folder when it has none).
    test::AnsweredFileDialogs Answering() const {
        test::AnsweredFileDialogs answering;
        answering.describe = true;
        answering.describedAt = kNow;
        answering.saveAs = "chosen.bdf";
        answering.fallback = folder.Path().string();
        return answering;
    }
    // Passing kNow makes the proposed name and the header times independent of the clock.
    bool New() { return FileLifecycle::NewFile(file, settings, dialogs, prompt, kNow); }

    std::string data;
    test::AnsweredFileDialogs dialogs;
};

// One combination of storage settings, the answer to the create-folder question, and what the
// dialogs must have received.
struct FolderCase {
    int fileFolder, expSub, subjSub;
    PromptAnswer answer;
    std::string proposed;  // relative to the data folder; "-" for no folder
    std::string asked;     // the folder asked about, relative; empty for no question
};

class ProposedFolder : public FileLifecycleTest,
                       public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ProposedFolder, FollowsTheStorageSettings) {
    const FolderCase c = GetParam();
    settings.FileFolder = c.fileFolder;
    settings.ExpSubFolder = c.expSub;
    settings.SubjSubFolder = c.subjSub;
    prompt.answer = c.answer;
    ASSERT_TRUE(New());

    // "-" means the save dialog got no folder and so opened in the fallback.
    const std::string want = c.proposed == "-" ? "" : data + c.proposed;
    EXPECT_EQ(dialogs.savedFolder, want);
    ASSERT_EQ(prompt.Asked().size(), c.asked.empty() ? 0u : 1u);
    if (!c.asked.empty()) {
        EXPECT_EQ(prompt.Asked()[0].text,
                  "Directory " + data + c.asked + " does not exist.\n   Create it?");
        EXPECT_EQ(prompt.Asked()[0].caption, "no directory");
    }
    if (!want.empty()) {
        EXPECT_TRUE(fs::is_directory(want));
    }
    // Refusing the question creates nothing, not even the data folder, yet the file is still saved
    // through the fallback folder.
    if (c.answer == PromptAnswer::No) {
        EXPECT_FALSE(fs::exists(data));
    }
    // Patient code, then yymmdd and hhmm of kNow, each followed by an underscore; the seconds are
    // left out.
    EXPECT_EQ(dialogs.proposed, "P001_240131_1425_");
    EXPECT_TRUE(file.IsOpenForWriting());
}

// expSub adds the VEP folder and subjSub the P001 folder below it. With both set, the question
// names the deepest folder.
INSTANTIATE_TEST_SUITE_P(
    Storage, ProposedFolder,
    ::testing::Values(FolderCase{1, 1, 1, PromptAnswer::Yes, "/VEP/P001/", "/VEP/P001/"},
                      FolderCase{1, 0, 1, PromptAnswer::Yes, "/P001/", "/P001/"},
                      FolderCase{1, 1, 0, PromptAnswer::Yes, "/VEP/", "/VEP/"},
                      FolderCase{1, 1, 1, PromptAnswer::No, "-", "/VEP/P001/"},
                      // no data folder: subfolder settings have no effect
                      FolderCase{0, 1, 1, PromptAnswer::Yes, "-", ""}));

// Codes are typed by the operator; as folder and file names they must not
// lead out of the data folder, while the header keeps them as typed.
TEST_F(FileLifecycleTest, CodesStayInsideTheDataFolder) {
    const std::pair<std::string, std::string> codes[] = {
        {"../../escape", ".."}, {"a/../../b", "../x"}, {"..", "."}};
    for (const auto& [patient, investigation] : codes) {
        SCOPED_TRACE(patient + " / " + investigation);
        dialogs.patientCode = patient;
        dialogs.investigationCode = investigation;
        ASSERT_TRUE(New());
        // savedFolder ends in a separator, so parent_path only drops that. The result must then
        // sit exactly two levels below the data folder, one level per code.
        const fs::path proposed = fs::weakly_canonical(fs::path(dialogs.savedFolder).parent_path());
        const fs::path root = fs::weakly_canonical(data);
        EXPECT_EQ(proposed.parent_path().parent_path(), root) << proposed;
        EXPECT_EQ(dialogs.proposed.find('/'), std::string::npos) << dialogs.proposed;
        // The header keeps the patient code as typed. These codes hold no spaces, so no
        // underscores are put in.
        EXPECT_NE(file.MainHeader().Text(BdfMainField::Patient).find(patient), std::string::npos);
        file.Close();
    }
    // Nothing was made beside the data folder.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename(), "data");
    }
}

TEST_F(FileLifecycleTest, EmptyDataFolderIsChosenWithTheBrowser) {
    settings.Folder.clear();
    // With Folder empty the browser opens, and its answer becomes the data folder stored in
    // settings.
    dialogs.browse = data;
    ASSERT_TRUE(New());
    EXPECT_EQ(dialogs.browseTitles, std::vector<std::string>{"Select folder for data storage"});
    EXPECT_EQ(settings.Folder, data);
}

TEST_F(FileLifecycleTest, CancellingAnyDialogLeavesNoFile) {
    const std::function<void()> cancels[] = {
        [&] { dialogs.describe = false; },
        [&] { settings.Folder.clear(); },  // the browser answers nothing
        [&] { dialogs.saveAs.reset(); },
    };
    for (const auto& cancel : cancels) {
        // Each cancel changes dialogs or settings, so both are reset before the next one.
        dialogs = Answering();
        settings.Folder = data;
        cancel();
        EXPECT_FALSE(New());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(settings.RecordingFileState, kFileStateNone);
    }
    // This is where the file would have gone under the default settings.
    EXPECT_FALSE(fs::exists(data + "/VEP/P001/chosen.bdf"));
}

TEST_F(FileLifecycleTest, TitleStopsAtTheFirstDotAndBareNamesGetTheExtension) {
    // Everything from the first dot on is left out of the title.
    dialogs.saveAs = "P001.run.2.bdf";
    ASSERT_TRUE(New());
    EXPECT_EQ(file.Title(), "P001");
    file.Close();
    dialogs.saveAs = "bare";
    ASSERT_TRUE(New());
    // The name has no extension, so ".bdf" is added; the folder is the same VEP/P001 one as the
    // first save.
    EXPECT_EQ(file.Path(), data + "/VEP/P001/bare.bdf");
    EXPECT_EQ(file.Title(), "bare");
}

TEST_F(FileLifecycleTest, FailedCreateShowsErrorOpeningFile) {
    // The save name holds subfolders that do not exist, so creating the file fails.
    dialogs.saveAs = "missing/sub/x.bdf";
    EXPECT_FALSE(New());
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(TextAndCaption(prompt.Shown()[0]),
              std::make_pair(std::string("Error opening file"), std::string("ERROR")));
    EXPECT_EQ(prompt.Shown()[0].icon, PromptIcon::Error);
}

// Frame 5's status word carries the resume marker and every other frame none, so recording starts
// at frame 5.
const auto kGate = [](int64_t frame) { return frame == 5 ? kResumeMarker : 0u; };

// The start time reaches the disk with the first record, the count at close;
// RecordingFileState follows the file.
TEST_F(FileLifecycleTest, HeaderTakesStartTimeAtFirstRecordAndCountAtClose) {
    HandList hand(100, {0, 1});
    ASSERT_TRUE(Create());
    EXPECT_EQ(settings.RecordingFileState, kFileStateEmpty);
    Start(hand, 1000, 0);
    // 50 frames get past frame 5 but not to frame 105, where record 0 ends.
    Feed(hand, 50, 50, kGate);

    // The start time is frame 5's: kStartTime plus 5 * 10000000 / 100 = 500000 ticks, printed as
    // hh.mm.ss.
    const LocalTime first = FileTimeToLocalTime(kStartTime + 5 * kFileTimeTicksPerSecond / 100);
    char hhmmss[16];
    std::snprintf(hhmmss, sizeof hhmmss, "%02d.%02d.%02d", first.hour, first.minute, first.second);
    WrittenFile started(PathOf("rec.bdf"));
    EXPECT_EQ(started.StartTime(), hhmmss);
    // The count field holds -1 while the file is being written.
    EXPECT_EQ(started.RecordCountField(), "-1      ");
    EXPECT_EQ(settings.RecordingFileState, kFileStateEmpty);

    // This makes 250 frames in all. Records end at frames 105 and 205, so two are written and the
    // state turns to Records.
    Feed(hand, 200, 50, kGate);
    EXPECT_EQ(settings.RecordingFileState, kFileStateRecords);
    EXPECT_TRUE(file.HoldsRecords());
    file.Close();
    EXPECT_EQ(settings.RecordingFileState, kFileStateNone);
    WrittenFile closed(PathOf("rec.bdf"));
    EXPECT_EQ(closed.RecordCountField(), "0000002 ");
    EXPECT_EQ(closed.StartTime(), hhmmss);
    // With channels {0, 1} a record is (64 + 3 * 100) * 3 = 1092 bytes, so two records make 2184.
    EXPECT_EQ(closed.DataBytes(), 2 * (64 + 3 * 100) * 3);
}

TEST_F(FileLifecycleTest, ClosingAnEmptyFileWritesCountZero) {
    HandList hand(100, {0});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    file.Close();
    EXPECT_EQ(WrittenFile(PathOf("rec.bdf")).RecordCountField(), "0000000 ");
    EXPECT_FALSE(file.IsOpen());
    // A second Close with nothing open is accepted.
    file.Close();  // nothing open: nothing happens
}

// A record that cannot be written is not counted: the operator is told once,
// the file is closed holding exactly the records written, and records keep
// being cut without a file.
TEST_F(FileLifecycleTest, FailedRecordWriteClosesTheFileWithTheRecordsWritten) {
    HandList hand(100, {0, 1});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    const int64_t recordBytes = (64 + 3 * 100) * 3;
    const int headerBytes = file.Header()->size;

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // test process. The limit and the handler are both restored right after feeding.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The limit is header + 2184 + 546 bytes, which falls halfway through the third record:
    // records 0 and 1 fit, and writing record 2 fails.
    limited.rlim_cur = static_cast<rlim_t>(headerBytes + 2 * recordBytes + recordBytes / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Feed(hand, 560, 40, kGate);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // 560 frames cut five records, at frames 105 to 505. Only the two that were written get
    // numbers; the rest are -1.
    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, 1, -1, -1, -1}));
    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(TextAndCaption(prompt.Shown()[0]),
              std::make_pair(std::string("Error writing file"), std::string("ERROR")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(settings.RecordingFileState, kFileStateNone);
    WrittenFile written(PathOf("rec.bdf"));
    EXPECT_EQ(written.RecordCountField(), "0000002 ");
    // The file holds exactly two records' data, and its count field says 2.
    EXPECT_EQ(written.DataBytes(), 2 * recordBytes);
}

TEST_F(FileLifecycleTest, FailedReopenGoesOnWithoutAFile) {
    HandList hand(100, {0});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    Feed(hand, 120, 40, kGate);  // record 0 written at frame 105
    ASSERT_EQ(file.RecordCount(), 1);
    // The next reopen by name finds no file.
    fs::remove(PathOf("rec.bdf"));
    Feed(hand, 200, 40, kGate);

    ASSERT_EQ(prompt.Shown().size(), 1u);
    EXPECT_EQ(prompt.Shown()[0].text, "Error opening file");
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(settings.RecordingFileState, kFileStateNone);
    // Records go on being cut after the failure, numbered -1.
    EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, -1, -1}));
    EXPECT_TRUE(file.RecordInProgress());
}

// What may already be at a name: nothing in it is touched by a create that
// refuses it, and the window's replace (asked before) never writes through
// a link.
struct InTheWay {
    const char* name;
    bool link;
    bool dangling;
};
const InTheWay kInTheWay[] = {
    {"a file", false, false},
    {"a link to another file", true, false},
    {"a link to nothing", true, true},
};

// Puts case `c` at `path`: an earlier recording, or a link to `other`.
void PutInTheWay(const InTheWay& c, const std::string& path, const std::string& other) {
    // Both paths are removed first, so each case starts from nothing, and a dangling link never
    // gets its target.
    fs::remove(path);
    fs::remove(other);
    if (c.link) {
        fs::create_symlink(other, path);
        if (!c.dangling) WriteText(other, "another file");
    } else {
        WriteText(path, "an earlier recording");
    }
}

TEST_F(FileLifecycleTest, CreateRefusesWhatIsAtTheName) {
    for (const InTheWay& c : kInTheWay) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("rec.bdf");
        const std::string other = PathOf("other.txt");
        PutInTheWay(c, path, other);
        prompt.Clear();
        EXPECT_FALSE(Create());
        // EEXIST shows the create is exclusive: the name is refused whatever is at it, a dangling
        // link included, and no link target is written.
        EXPECT_EQ(errno, EEXIST);
        EXPECT_FALSE(file.IsOpen());
        ASSERT_EQ(prompt.Shown().size(), 1u);
        EXPECT_EQ(prompt.Shown()[0].text, "Error opening file");
        EXPECT_EQ(fs::is_symlink(path), c.link);
        if (!c.link) {
            EXPECT_EQ(ReadText(path), "an earlier recording");
        }
        if (c.link && !c.dangling) {
            EXPECT_EQ(ReadText(other), "another file");
        }
        if (c.dangling) {
            EXPECT_FALSE(fs::exists(other));
        }
    }
}

TEST_F(FileLifecycleTest, NewReplacesWhatTheOperatorAgreedToReplace) {
    // With no data folder, the save dialog opens in the test's folder, so chosen.bdf lands there.
    settings.FileFolder = 0;
    for (const InTheWay& c : kInTheWay) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "chosen.bdf";
        const std::string other = PathOf("other.txt");
        PutInTheWay(c, path, other);
        ASSERT_TRUE(New());
        file.Close();
        // The link itself is replaced by the new recording, which holds no records when closed. A
        // target keeps its text, and a dangling target is not created.
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(WrittenFile(path).RecordCountField(), "0000000 ");
        if (c.link && !c.dangling) {
            EXPECT_EQ(ReadText(other), "another file");
        }
        if (c.dangling) {
            EXPECT_FALSE(fs::exists(other));
        }
    }
}

// The file's name taken by another file or a link between two records: the
// recording ends through the descriptor it holds, with its count, and the
// other file is left as it is.
TEST_F(FileLifecycleTest, NameLeadingElsewhereEndsTheFileWithItsCount) {
    const struct {
        const char* name;
        bool link;
    } cases[] = {{"moved and an empty file put in its place", false},
                 {"moved and a link put in its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("rec.bdf");
        const std::string moved = PathOf("rec.old");
        const std::string other = PathOf("other.txt");
        // These are cleared so each case starts without files, messages or frames left from the
        // case before.
        for (const std::string& p : {path, moved, other}) fs::remove(p);
        prompt.Clear();
        frame.Take();
        HandList hand(100, {0});
        ASSERT_TRUE(Create());
        Start(hand, 1000, 0);
        Feed(hand, 120, 40, kGate);  // record 0 written at frame 105
        ASSERT_EQ(file.RecordCount(), 1);
        // The open file keeps its descriptor while another file or a link takes its name.
        fs::rename(path, moved);
        if (c.link) {
            WriteText(other, "another file");
            fs::create_symlink(other, path);
        } else {
            WriteText(path, "");
        }
        // The next reopen finds a different file under the name, so the recording is ended with
        // kFileReplaced.
        Feed(hand, 200, 40, kGate);

        ASSERT_EQ(prompt.Shown().size(), 1u);
        EXPECT_EQ(TextAndCaption(prompt.Shown()[0]),
                  std::make_pair(std::string(RecordingTexts::kFileReplaced), std::string("ERROR")));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(RecordNumbers(frame.Take()), (std::vector<int32_t>{0, -1, -1}));
        const WrittenFile kept(moved);
        EXPECT_EQ(kept.RecordCountField(), "0000001 ");
        // With channel {0} one record is (64 + 2 * 100) * 3 = 792 bytes, written through the held
        // descriptor into the moved file.
        EXPECT_EQ(kept.DataBytes(), (64 + 2 * 100) * 3);
        EXPECT_EQ(ReadText(c.link ? other : path), c.link ? "another file" : "");
        file.Close();
    }
}

// Each step of the close that fails is told, and Close says so; a reopen
// with no descriptor to spare keeps writing through the one it holds.
TEST_F(FileLifecycleTest, AFailingStepOfTheCloseIsTold) {
    for (const FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Close}) {
        SCOPED_TRACE(StepName(step));
        FailingFileIo io;
        // The file uses io until the end of the iteration, so it is put back on SystemRecordFileIo
        // before io is destroyed.
        file.SetFileIo(io);
        prompt.Clear();
        HandList hand(100, {0});
        fs::remove(PathOf("rec.bdf"));
        ASSERT_TRUE(Create());
        Start(hand, 1000, 0);
        Feed(hand, 220, 40, kGate);
        ASSERT_EQ(file.RecordCount(), 2);
        // Only the next call of that step fails, during Close, after two records were written.
        io.FailNext(step);
        EXPECT_FALSE(file.Close());
        ASSERT_EQ(prompt.Shown().size(), 1u);
        EXPECT_EQ(
            TextAndCaption(prompt.Shown()[0]),
            std::make_pair(std::string(RecordingTexts::kErrorClosingFile), std::string("ERROR")));
        EXPECT_FALSE(file.IsOpen());
        file.SetFileIo(SystemRecordFileIo::Instance());
    }
}

TEST_F(FileLifecycleTest, AReopenWithoutADescriptorToSpareKeepsTheFile) {
    FailingFileIo io;
    file.SetFileIo(io);
    HandList hand(100, {0});
    ASSERT_TRUE(Create());
    Start(hand, 1000, 0);
    Feed(hand, 120, 40, kGate);
    ASSERT_EQ(file.RecordCount(), 1);
    // A Busy reopen leaves the file writing through its held descriptor with no message. 120 + 300
    // frames give four records, all counted at close.
    io.FailNext(FileStep::Reopen, RecordFileIo::ReopenStatus::Busy);
    Feed(hand, 300, 40, kGate);
    EXPECT_TRUE(prompt.Shown().empty());
    EXPECT_EQ(file.RecordCount(), 4);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(WrittenFile(PathOf("rec.bdf")).RecordCountField(), "0000004 ");
    file.SetFileIo(SystemRecordFileIo::Instance());
}

TEST_F(FileLifecycleTest, ExitAsksOnlyWithAFileOpenForWriting) {
    // With no file open, exit needs no question and is allowed.
    EXPECT_TRUE(FileLifecycle::ConfirmCloseAtExit(file, prompt));
    EXPECT_TRUE(prompt.Asked().empty());
    ASSERT_TRUE(Create());
    prompt.answer = PromptAnswer::No;
    // With a file open for writing, the operator is asked once, and answering No makes it return
    // false.
    EXPECT_FALSE(FileLifecycle::ConfirmCloseAtExit(file, prompt));
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(TextAndCaption(prompt.Asked()[0]),
              std::make_pair(std::string("Close file?"), std::string("New file exists")));
}

}  // namespace
}  // namespace ondrix::test
