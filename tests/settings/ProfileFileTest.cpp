/*
 * Tests the layered profile reader and writer. ProfileValue parses integers and encodes binary
 * structs as hex followed by a sum byte. ProfileText reads and edits sections and keys in memory,
 * keeping every other line as it was. ProfileFile reads a file on disk and rewrites it, creating
 * it on the first write, reporting failures, leaving no temporary behind, and keeping symlinks and
 * permissions.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>

#include "SettingsTestSupport.h"
#include "settings/ProfileFile.h"
#include "settings/ProfileValue.h"

namespace ondrix {
namespace {

using test::DataFile;
using test::ReadText;
using test::ScratchHome;
using test::WriteText;

// ParseInt skips leading blanks and tabs, takes one optional sign, then decimal digits up to the
// first other character; with no digits it gives 0, so "0x10" reads as 0 and "--5" as 0. Values
// beyond int are held to INT32_MAX or INT32_MIN.
TEST(ProfileValueTest, IntegerReadStopsAtFirstOtherCharacter) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  42", 42},
        {"-17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"3.9", 3},
        {"abc", 0},
        {"-", 0},
        {"65532", 65532},
        {"0x10", 0},
        {"--5", 0},
        {"\t7", 7},
        // Past the range of int: held to the end on its side, never wrapped.
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"4294967295", INT32_MAX},
        {"4294967346", INT32_MAX},
        {"9999999999999999999", INT32_MAX},
        {"123456789012345678901234567890", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-9999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileValue::ParseInt(c.text), c.expected) << c.text;
    }
}

TEST(ProfileValueTest, StructValuesCarryUpperCaseHexAndByteSum) {
    const std::array<uint8_t, 4> bytes = {0x00, 0xAB, 0xFF, 0x10};
    // 0xAB + 0xFF + 0x10 = 0x1BA, sum byte 0xBA.
    EXPECT_EQ(ProfileValue::EncodeStruct(bytes.data(), bytes.size()), "00ABFF10BA");
    // With no bytes, only the sum byte 00 is written.
    EXPECT_EQ(ProfileValue::EncodeStruct(nullptr, 0), "00");

    struct Case {
        const char* text;
        bool accepted;
    };
    // Hex of either case is accepted, but the length must be exactly two digits per byte plus two
    // for the sum, and the sum must match.
    const Case cases[] = {
        {"00ABFF10BA", true},    {"00abff10ba", true},  {"00ABFF10BB", false}, {"00ABFF10", false},
        {"00ABFF10BA00", false}, {"00ABFG10BA", false}, {"", false},           {"00ABFF10B", false},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 4> out = {1, 2, 3, 4};
        EXPECT_EQ(ProfileValue::DecodeStruct(c.text, out.data(), out.size()), c.accepted) << c.text;
        const std::array<uint8_t, 4> untouched = {1, 2, 3, 4};
        // A refused text leaves the output buffer untouched, so a caller's earlier value survives
        // a bad entry.
        EXPECT_EQ(out, c.accepted ? bytes : untouched) << c.text;
    }
}

TEST(ProfileTextTest, HandEditedFileReadsRegardlessOfCaseBlanksAndLineEnds) {
    const std::string lf = ReadText(DataFile("HandEdited.cfg"));
    std::string crlf;
    // Inserts '\r' before every '\n' so the same file is also tested with CRLF line ends.
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    for (const std::string& text : {lf, crlf}) {
        const ProfileText file(text);
        EXPECT_EQ(file.ReadInt("Colors", "BGcolor", -1), 255);
        EXPECT_EQ(file.ReadInt("COLORS", "colorset", -1), 1);
        EXPECT_EQ(file.ReadInt("Colors", "NumColors", -1), 3);
        EXPECT_EQ(file.ReadInt("Colors", "Color_2", 0), -3);
        EXPECT_EQ(file.ReadInt("Colors", "Color_3", 77), 77);
        EXPECT_EQ(file.ReadString("general", "Folder", "x"), "/data/eeg recordings");
        EXPECT_EQ(file.ReadInt("General", "ProgLoad", 1), 0);
        // A key of another section, a bare line and a comment are no keys here.
        EXPECT_EQ(file.ReadInt("General", "Scale", -1), -1);
        EXPECT_EQ(file.ReadString("General", "noValueLine", "none"), "none");
        EXPECT_EQ(file.ReadString("Colors", "; the cycle", "none"), "none");
        EXPECT_EQ(file.ReadInt("View1", "Scale", 0), 50);
        EXPECT_EQ(file.ReadInt("Missing", "Scale", 9), 9);
        EXPECT_EQ(file.ReadSection("View1"), std::vector<std::string>{"Scale=50"});
        EXPECT_EQ(
            file.ReadSection("general"),
            (std::vector<std::string>{"Folder=/data/eeg recordings", "ProgLoad=0", "noValueLine"}));
    }
}

// An empty value, with or without blanks around it, reads as empty text, while ReadInt treats it
// as absent and returns the default.
TEST(ProfileTextTest, EmptyValueReadsAsEmptyTextButDefaultInteger) {
    const ProfileText file("[S]\nA=\nB = \n");
    EXPECT_EQ(file.ReadInt("S", "A", 5), 5);
    EXPECT_EQ(file.ReadString("S", "A", "dflt"), "");
    EXPECT_EQ(file.ReadString("S", "B", "dflt"), "");
}

// The default buffer keeps 255 characters and a buffer of 7 keeps 6; the default text is cut the
// same way as a stored value.
TEST(ProfileTextTest, TextReadsKeepBufferSizeMinusOneCharacters) {
    const std::string longValue(300, 'x');
    const ProfileText file("[S]\nLong=" + longValue + "\nLabel=Electrode\n");
    EXPECT_EQ(file.ReadString("S", "Long", ""), std::string(255, 'x'));
    EXPECT_EQ(file.ReadString("S", "Label", "", 7), "Electr");
    EXPECT_EQ(file.ReadString("S", "Missing", "defaultvalue", 7), "defaul");
}

// Reads and writes both go to the first matching section and key, ignoring case; the write
// replaces only the value, so the key keeps its spelling "K" and the later duplicates stay.
TEST(ProfileTextTest, FirstOfDuplicateSectionsAndKeysWins) {
    ProfileText file("[S]\nK=1\nK=2\n[s]\nK=3\n");
    EXPECT_EQ(file.ReadInt("S", "K", 0), 1);
    ASSERT_TRUE(file.WriteInt("S", "k", 9));
    EXPECT_EQ(file.Serialise(), "[S]\nK=9\nK=2\n[s]\nK=3\n");
}

TEST(ProfileTextTest, WritesRefuseNamesAndValuesThatWouldBreakLines) {
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    // Values with a line break or NUL, keys that are empty or contain '=' or start with '[' or
    // ';', and sections that are empty or contain ']' or a line break are all refused.
    const Case cases[] = {
        {"S", "K", "line\ninjected=1"},
        {"S", "K", "cr\r"},
        {"S", "K", std::string("a\0b", 3)},
        {"S", "K=J", "v"},
        {"S", "", "v"},
        {"S", "[X]", "v"},
        {"S", ";K", "v"},
        {"S]x", "K", "v"},
        {"S\n[T", "K", "v"},
        {"", "K", "v"},
    };
    for (const auto& c : cases) {
        ProfileText file("[S]\nK=old\n");
        EXPECT_FALSE(file.WriteString(c.section, c.key, c.value)) << c.key;
        // A refused write changes nothing in the text.
        EXPECT_EQ(file.Serialise(), "[S]\nK=old\n") << c.key;
    }
}

// Mixes writes to existing keys (given in another case), new keys and new sections, then compares
// the whole file byte for byte with the expected result.
TEST(ProfileFileTest, WritesKeepEveryOtherLineOfHandEditedFile) {
    ScratchHome home;
    const std::string path = home.Path("edited.cfg");
    std::filesystem::copy_file(DataFile("HandEdited.cfg"), path);
    ProfileFile file(path);
    ASSERT_TRUE(file.WriteInt("colors", "numcolors", 5));
    ASSERT_TRUE(file.WriteInt("Colors", "bBPsep", 1));
    ASSERT_TRUE(file.WriteString("General", "MatlabFolder", "/m"));
    ASSERT_TRUE(file.WriteInt("View1", "Length", 8));
    ASSERT_TRUE(file.WriteInt("Patients", "NumberOf", 1));
    EXPECT_EQ(ReadText(path), ReadText(DataFile("HandEditedAfterWrites.cfg")));
}

TEST(ProfileFileTest, MissingFileReadsAsEmptyAndFirstWriteCreatesIt) {
    ScratchHome home;
    ProfileFile file(home.Path("new.cfg"));
    EXPECT_EQ(file.ReadInt("S", "K", 3), 3);
    EXPECT_EQ(file.ReadString("S", "T", "d"), "d");
    uint32_t value = 7;
    // With no file, ReadStruct fails and leaves the variable at 7.
    EXPECT_FALSE(file.ReadStruct("S", "V", &value, sizeof value));
    EXPECT_EQ(value, 7u);

    ASSERT_TRUE(file.WriteInt("S", "K", -4));
    ASSERT_TRUE(file.WriteString("S", "T", "text with  spaces"));
    value = 0x01020304;
    ASSERT_TRUE(file.WriteStruct("T", "V", &value, sizeof value));
    // A new section is preceded by a blank line. The struct's bytes appear in memory order, so
    // 0x01020304 gives 04030201 on a little-endian machine, followed by the sum 4+3+2+1 = 0x0A.
    EXPECT_EQ(ReadText(file.Path()), "[S]\nK=-4\nT=text with  spaces\n\n[T]\nV=040302010A\n");
    uint32_t back = 0;
    EXPECT_TRUE(file.ReadStruct("t", "v", &back, sizeof back));
    EXPECT_EQ(back, value);
}

// The rewrite turns CRLF into LF, keeps the comment and blank lines, and puts the new key at the
// end of its section, before the blank line.
TEST(ProfileFileTest, CrlfFileIsRewrittenWithLfAndKeepsItsLines) {
    ScratchHome home;
    const std::string path = home.Path("crlf.cfg");
    WriteText(path, "; note\r\n[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n");
    ProfileFile file(path);
    ASSERT_TRUE(file.WriteInt("S", "C", 3));
    EXPECT_EQ(ReadText(path), "; note\n[S]\nA=1\nC=3\n\n[T]\nB=2\n");
}

// A path inside a folder that does not exist and a path that is itself a folder both make the
// write return false.
TEST(ProfileFileTest, UnwritableTargetReportsFailure) {
    ScratchHome home;
    ProfileFile inMissingFolder(home.Path("no/such/folder/x.cfg"));
    EXPECT_FALSE(inMissingFolder.WriteInt("S", "K", 1));
    ProfileFile folder(home.Root().string());
    EXPECT_FALSE(folder.WriteInt("S", "K", 1));
}

// Sorted so the comparison does not depend on the order the directory is listed in.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file-size limit makes the write fail part way even for root, who would
// pass any permission check.
TEST(ProfileFileTest, FailedRewriteKeepsOldFileAndLeavesNoTemporary) {
    ScratchHome home;
    const std::string path = home.Path("kept.cfg");
    const std::string old = "[S]\nK=old\n\n[T]\nV=1\n";
    WriteText(path, old);
    // The limit is set only in a child process, so the test process keeps its normal file-size
    // limit.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // 8 bytes is far less than the rewritten file, whose value alone is 64 characters.
        limit.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit status 0 means the write reported failure, which is what the parent expects.
        ProfileFile file(path);
        ::_exit(file.WriteString("S", "K", std::string(64, 'n')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    EXPECT_EQ(ReadText(path), old);
    // Only the original file is left, so any temporary file used for the rewrite was removed after
    // the failure.
    EXPECT_EQ(FolderEntries(home.Root()), std::vector<std::string>{"kept.cfg"});
}

// Writing through a symlink rewrites the file it points to, keeps the link a link, keeps mode 0640
// on the target, and leaves no extra file in the target's folder.
TEST(ProfileFileTest, RewriteThroughLinkKeepsLinkAndPermissions) {
    ScratchHome home;
    std::filesystem::create_directory(home.Path("real"));
    const std::string real = home.Path("real/x.cfg");
    WriteText(real, "[S]\nK=1\n");
    ::chmod(real.c_str(), 0640);
    const std::string link = home.Path("link.cfg");
    // The relative target is resolved from the link's own folder, so it points at real/x.cfg under
    // the scratch home.
    std::filesystem::create_symlink("real/x.cfg", link);

    ProfileFile file(link);
    ASSERT_TRUE(file.WriteInt("S", "K", 2));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(real), "[S]\nK=2\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries(home.Path("real")), std::vector<std::string>{"x.cfg"});
}

}  // namespace
}  // namespace ondrix
