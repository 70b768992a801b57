// The system's free space: a disk that cannot be asked gives no number
// rather than a made-up one.
#include <gtest/gtest.h>

#include "platform/StatvfsFreeSpace.h"
#include "support/TempFolder.h"

namespace ondrix {
namespace {

TEST(StatvfsFreeSpaceTest, AnswersForAFolderAndNotForNothing) {
    const StatvfsFreeSpace disk;
    test::TempFolder folder;
    const std::optional<int64_t> free = disk.FreeBytes(folder.Path().string());
    ASSERT_TRUE(free.has_value());
    EXPECT_GE(*free, 0);
    EXPECT_FALSE(disk.FreeBytes(folder / "missing/a.bdf").has_value());
    EXPECT_FALSE(disk.FreeBytes("").has_value());
}

}  // namespace
}  // namespace ondrix
