/*
 * Tests a named single-instance lock kept as a lock file in a folder. Each test gets its own empty
 * folder. Whether the lock is free is asked of a forked child, which tries Acquire and reports the
 * result through its exit status. The tests cover holding and releasing the lock, how a name
 * becomes a file name, the default folder taken from XDG_RUNTIME_DIR, and failure on a missing
 * folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/InstanceLock.h"

namespace ondrix {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and different tests from sharing a
        // folder or a lock file.
        folder_ = fs::temp_directory_path() /
                  ("ondrix-lock-test-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Whether a separate process gets the lock (a process cannot test its own flock).
    bool OtherProcessAcquires(const std::string& name) {
        const pid_t child = fork();
        if (child == 0) {
            InstanceLock lock(name, folder_.string());
            // _exit ends the child without running the parent's exit handlers or gtest's teardown.
            // The lock goes with the process, and exit code 0 or 1 carries the answer.
            _exit(lock.Acquire() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child that did not exit normally, for example one killed by a signal, counts as not
        // acquiring.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    fs::path folder_;
};

TEST_F(InstanceLockTest, SecondProcessFailsWhileTheFirstHoldsIt) {
    {
        InstanceLock first(InstanceLock::kProgramLockName, folder_.string());
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(first.Held());
        EXPECT_TRUE(first.Acquire());  // taking it again is harmless
        EXPECT_FALSE(OtherProcessAcquires(InstanceLock::kProgramLockName));
        // A differently named lock is independent.
        EXPECT_TRUE(OtherProcessAcquires("Other"));
    }
    // Released with the object.
    EXPECT_TRUE(OtherProcessAcquires(InstanceLock::kProgramLockName));
}

TEST_F(InstanceLockTest, NameBecomesAFileNameInTheFolder) {
    // Separators, spaces, backslashes and colons become underscores, so "../../etc/passwd" stays a
    // single file inside the folder. Dots are kept, and ".lock" is appended.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {InstanceLock::kProgramLockName, "Global_Ondx-87F914F8-81FD-4fcc-B401-31E59913BCC3.lock"},
        {"../../etc/passwd", ".._.._etc_passwd.lock"},
        {"a b/c\\d:e", "a_b_c_d_e.lock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock lock(c.name, folder_.string());
        EXPECT_EQ(lock.Path(), (folder_ / c.file).string());
        EXPECT_TRUE(lock.Acquire());
        EXPECT_TRUE(fs::exists(folder_ / c.file));
    }
}

TEST_F(InstanceLockTest, DefaultFolderIsTheRuntimeFolder) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    // With no folder given, the path is built in XDG_RUNTIME_DIR. The variable's previous value is
    // put back afterwards, or removed if there was none.
    InstanceLock lock("x");
    EXPECT_EQ(lock.Path(), (folder_ / "x.lock").string());
    if (old) {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(InstanceLockTest, MissingFolderFailsInsteadOfPretending) {
    InstanceLock lock("x", (folder_ / "no" / "such").string());
    // Acquire does not create the folder it was given.
    EXPECT_FALSE(lock.Acquire());
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace ondrix
