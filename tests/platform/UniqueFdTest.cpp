#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/UniqueFd.h"

namespace ondrix {
namespace {

// A pipe whose write end is handed to the code under test: its read end
// sees the end of the data exactly when every copy of the write end is
// closed, whatever else the process opens meanwhile.
struct Pipe {
    Pipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    ~Pipe() { ::close(readEnd); }
    bool WriteEndClosed() const {
        char byte;
        return ::read(readEnd, &byte, 1) == 0;
    }
    int readEnd = -1;
    int writeEnd = -1;
};

// Each way out of an owner's hands: the descriptor is closed, or handed on open.
TEST(UniqueFdTest, ClosesOnEveryWayOutAndHandsOnWhatItReleases) {
    {
        Pipe pipe;
        { const UniqueFd owner(pipe.writeEnd); }
        EXPECT_TRUE(pipe.WriteEndClosed()) << "not closed when its owner went";
    }
    {
        Pipe pipe;
        UniqueFd first(pipe.writeEnd);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.Valid());
        EXPECT_EQ(second.Get(), pipe.writeEnd);
        first = std::move(second);
        EXPECT_FALSE(pipe.WriteEndClosed()) << "a move closed what it moved";
        Pipe other;
        first.Reset(other.writeEnd);
        EXPECT_TRUE(pipe.WriteEndClosed()) << "Reset kept the old descriptor open";
    }
    {
        Pipe pipe;
        UniqueFd owner(pipe.writeEnd);
        const int handed = owner.Release();
        EXPECT_FALSE(owner.Valid());
        EXPECT_FALSE(pipe.WriteEndClosed()) << "Release closed what it handed on";
        ::close(handed);
    }
}

TEST(UniqueFdTest, CloseLeavesNothingToCloseAgain) {
    Pipe pipe;
    UniqueFd fd(pipe.writeEnd);
    EXPECT_TRUE(fd.Close());
    EXPECT_FALSE(fd.Valid());
    EXPECT_TRUE(pipe.WriteEndClosed());
    EXPECT_TRUE(fd.Close()) << "nothing held: nothing to fail";
}

}  // namespace
}  // namespace ondrix
