/*
 * Tests the positional read and write helpers on a temporary file made per test by mkstemp and
 * removed afterwards. Writes land at absolute offsets with an unwritten hole between them. Reads
 * stop at end of file and return the byte count. Bad descriptors, wrong access modes and pipes
 * come back as -1 or false.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileIo.h"

namespace ondrix {
namespace {

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ondrix-io-XXXXXX").string();
        // mkstemp rewrites the X's in place, so pattern holds the real path afterwards and is kept
        // for unlinking.
        fd_ = ::mkstemp(pattern.data());
        ASSERT_GE(fd_, 0);
        path_ = pattern;
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        ::unlink(path_.c_str());
    }

    int fd_ = -1;
    std::string path_;
};

// Bytes that differ at every offset, so a misplaced block shows.
std::vector<uint8_t> Pattern(std::size_t size, int seed) {
    std::vector<uint8_t> bytes(size);
    // Consecutive bytes differ by the odd step 31, and the added i / 251 drifts the sequence so it
    // does not simply repeat every 256 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 251 + seed);
    return bytes;
}

TEST_F(FileIoTest, WritesAtOffsetsAndReadsBackUpToTheEnd) {
    const std::vector<uint8_t> head = Pattern(300, 1);
    // Written first at offset 1000, then the head at 0, leaving bytes 300 to 999 as a hole that
    // reads as zeros.
    const std::vector<uint8_t> big = Pattern(3 << 20, 2);  // more than one transfer may carry
    ASSERT_TRUE(FileIo::WriteFullyAt(fd_, big.data(), big.size(), 1000));
    ASSERT_TRUE(FileIo::WriteFullyAt(fd_, head.data(), head.size(), 0));
    const int64_t end = 1000 + static_cast<int64_t>(big.size());

    // Reads reaching past the end return a short count or 0 rather than failing, and a zero-size
    // read returns 0.
    const struct {
        int64_t offset;
        std::size_t size;
        int64_t expected;  // bytes read
    } cases[] = {
        {0, 300, 300},      {1000, big.size(), static_cast<int64_t>(big.size())},
        {end - 10, 64, 10},  // stops at the end of the file
        {end, 64, 0},       {end + 5000, 64, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Prefilled with 0xEE, a value that differs from the hole's zeros, so bytes the read
        // failed to fill would not pass the comparison.
        std::vector<uint8_t> got(c.size, 0xEE);
        ASSERT_EQ(FileIo::ReadFullyAt(fd_, got.data(), c.size, c.offset), c.expected);
        for (int64_t i = 0; i < c.expected; ++i) {
            const int64_t at = c.offset + i;
            const uint8_t want = at < 300    ? head[static_cast<std::size_t>(at)]
                                 : at < 1000 ? 0  // the gap reads as zeros
                                             : big[static_cast<std::size_t>(at - 1000)];
            ASSERT_EQ(got[static_cast<std::size_t>(i)], want) << "at " << at;
        }
    }
}

TEST_F(FileIoTest, FailuresAreReported) {
    uint8_t byte = 7;
    EXPECT_EQ(FileIo::ReadFullyAt(-1, &byte, 1, 0), -1);
    EXPECT_FALSE(FileIo::WriteFullyAt(-1, &byte, 1, 0));

    const int readOnly = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    EXPECT_FALSE(FileIo::WriteFullyAt(readOnly, &byte, 1, 0));
    ::close(readOnly);

    const int writeOnly = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    EXPECT_EQ(FileIo::ReadFullyAt(writeOnly, &byte, 1, 0), -1);
    ::close(writeOnly);

    // Positional transfers need a seekable descriptor.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(FileIo::WriteFullyAt(pipeFds[1], &byte, 1, 0));
    EXPECT_EQ(FileIo::ReadFullyAt(pipeFds[0], &byte, 1, 0), -1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace ondrix
