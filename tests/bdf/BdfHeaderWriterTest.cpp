/*
 * Exercises BdfHeaderWriter on a real scratch file. WriteHeader lays a header from
 * BdfHeaderBuilder at the start of a descriptor and reports through its out-parameter where data
 * begins. RewriteMainHeader later patches the main header from a BdfMainHeader image. The fixture
 * makes the file with mkstemp before each test and closes and unlinks it after, and Contents reads
 * the whole file back so fixed header fields can be compared by offset. The cases cover a header
 * left as written, a rewrite that may touch only the start time and record count, a second shorter
 * header, and a read-only descriptor.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bdf/BdfHeaderBuilder.h"
#include "bdf/BdfHeaderWriter.h"

namespace ondrix {
namespace {

// A scratch recording file, opened for reading and writing like a new file.
class BdfHeaderFile : public testing::Test {
  protected:
    void SetUp() override {
        // mkstemp replaces the trailing XXXXXX in place, so the template must be a writable array
        // and not a string literal; path keeps the name it chose.
        char name[] = "/tmp/ondrix-header-XXXXXX";
        fd = ::mkstemp(name);
        // A fatal failure in SetUp stops the test before its body runs, so no test body works on a
        // bad descriptor.
        ASSERT_GE(fd, 0);
        path = name;
    }
    // Runs after each test, failed or not, so the scratch file is removed every time.
    void TearDown() override {
        ::close(fd);
        ::unlink(path.c_str());
    }

    std::string Contents() const {
        std::ifstream in(path, std::ios::binary);
        // Binary mode and reading to end of file give the exact bytes, so size and field
        // comparisons are byte for byte.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A BDF+ layout whose channels are numbered from 0 and labelled "C0", "C1" and so on, each
    // with 512 samples per record, a status rate of 2048 and records of 1000 ms.
    static BdfLayout Layout(int channels) {
        BdfLayout layout;
        for (int i = 0; i < channels; ++i) {
            layout.channels.push_back({i, "C" + std::to_string(i), 512});
        }
        layout.statusRate = 2048;
        layout.recordMs = 1000;
        layout.bdfPlus = true;
        return layout;
    }

    int fd = -1;
    std::string path;
};

TEST_F(BdfHeaderFile, FileNeverClosedKeepsUnknownCountAndBlankStartTime) {
    BdfMainHeader image;
    image.SetStartDate("05.01.24");
    auto header = BdfHeaderBuilder::Build(Layout(2), image);
    int64_t dataStart = 0;
    ASSERT_TRUE(BdfHeaderWriter::WriteHeader(fd, *header, dataStart));

    // The main header keeps the start date at byte 168, the start time at 176 and the record count
    // at 236, eight characters each.
    const std::string file = Contents();
    EXPECT_EQ(dataStart, header->size);
    ASSERT_EQ(file.size(), static_cast<size_t>(header->size));
    // A header written at open carries "-1" as the record count and a blank start time until
    // RewriteMainHeader fills them; the date set before building is already in place.
    EXPECT_EQ(file.substr(236, 8), "-1      ");
    EXPECT_EQ(file.substr(176, 8), "        ");
    EXPECT_EQ(file.substr(168, 8), "05.01.24");
}

TEST_F(BdfHeaderFile, CloseRewritesCountAndStartTimeOnly) {
    BdfMainHeader image;
    auto header = BdfHeaderBuilder::Build(Layout(2), image);
    int64_t dataStart = 0;
    ASSERT_TRUE(BdfHeaderWriter::WriteHeader(fd, *header, dataStart));
    // Filler bytes after the header stand for recorded data, which the rewrite must leave
    // unchanged.
    const std::string record(3 * (64 + 2 * 512 + 2048), '\x5A');
    ASSERT_EQ(::pwrite(fd, record.data(), record.size(), dataStart),
              static_cast<ssize_t>(record.size()));
    const std::string before = Contents();

    LocalTime start;
    start.hour = 9;
    start.minute = 30;
    start.second = 0;
    image.SetStartTime(start);
    image.SetRecordCount(42);
    // The image that built the header is given a start time and a count, then written over the
    // main header.
    ASSERT_TRUE(BdfHeaderWriter::RewriteMainHeader(fd, image));

    const std::string after = Contents();
    ASSERT_EQ(after.size(), before.size());
    // The count is written as seven digits, zero-padded, then a space.
    EXPECT_EQ(after.substr(236, 8), "0000042 ");
    EXPECT_EQ(after.substr(176, 8), "09.30.00");
    // The whole file must equal the old one with just those two eight-byte fields replaced, so the
    // rewrite may not disturb the signal blocks or the data.
    std::string expected = before;
    expected.replace(176, 8, "09.30.00");
    expected.replace(236, 8, "0000042 ");
    EXPECT_EQ(after, expected);
}

TEST_F(BdfHeaderFile, ShorterHeaderLeavesNoStaleBytesBeforeTheFirstRecord) {
    // The header is rebuilt when channels are switched off before the first record.
    BdfMainHeader image;
    int64_t dataStart = 0;
    ASSERT_TRUE(
        BdfHeaderWriter::WriteHeader(fd, *BdfHeaderBuilder::Build(Layout(4), image), dataStart));
    // A second header with one channel instead of four is written over the first.
    auto shorter = BdfHeaderBuilder::Build(Layout(1), image);
    ASSERT_TRUE(BdfHeaderWriter::WriteHeader(fd, *shorter, dataStart));

    // The one-channel header is 4 * 256 bytes, and the file must shrink to it so that no bytes of
    // the four-channel header remain before the first record.
    EXPECT_EQ(dataStart, 4 * 256);
    EXPECT_EQ(Contents(), std::string(reinterpret_cast<const char*>(shorter->Data()), 4 * 256));
}

TEST_F(BdfHeaderFile, WriteToAReadOnlyDescriptorFails) {
    const int readOnly = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    BdfMainHeader image;
    // Preset so the test can see that a failed write leaves the output untouched.
    int64_t dataStart = -7;
    EXPECT_FALSE(BdfHeaderWriter::WriteHeader(readOnly, *BdfHeaderBuilder::Build(Layout(1), image),
                                              dataStart));
    EXPECT_FALSE(BdfHeaderWriter::RewriteMainHeader(readOnly, image));
    EXPECT_EQ(dataStart, -7);
    // Nothing reaches the file through the read-only descriptor, from either call.
    EXPECT_EQ(Contents(), "");
    ::close(readOnly);
}

}  // namespace
}  // namespace ondrix
