#pragma once

// A locale whose decimal separator is a comma (de_DE.UTF-8), generated once
// per build tree with localedef and reached through LOCPATH, since a build
// machine often has no such locale installed. Tests set it in their own process
// (as the window's toolkit does from the environment) or pass it to a child.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

namespace ondrix::test {

class CommaLocale {
  public:
    static constexpr const char* kName = "de_DE.UTF-8";

    // The folder to put in LOCPATH, or empty with `why` saying what failed.
    static std::optional<std::string> Folder(std::string& why) {
        static const std::optional<std::string> folder = Generate(whyNot());
        why = whyNot();
        return folder;
    }

    // LC_ALL and LOCPATH for a child process started in that locale.
    static std::map<std::string, std::string> Environment(const std::string& folder) {
        return {{"LOCPATH", folder}, {"LC_ALL", kName}};
    }

  private:
    static std::string& whyNot() {
        static std::string text;
        return text;
    }

    // Whether `folder` holds the locale and it uses a decimal comma.
    static bool Works(const std::string& folder);

    static std::optional<std::string> Generate(std::string& why) {
        const std::string folder = ONDRIX_TEST_LOCALES;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            why = "cannot create " + folder + ": " + error.message();
            return std::nullopt;
        }
        // Test programs run side by side; one generates, the others wait.
        const int lock = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            why = "cannot lock " + folder + "/.lock";
            if (lock >= 0) ::close(lock);
            return std::nullopt;
        }
        std::optional<std::string> result;
        if (Works(folder)) {
            result = folder;
        } else {
            const std::string target = folder + "/" + kName;
            const std::string staging = target + ".new";
            std::filesystem::remove_all(staging, error);
            // localedef may warn and exit non-zero with a usable locale; what
            // counts is whether it then works.
            const std::string command = "localedef -i de_DE -f UTF-8 '" + staging + "' 2>&1";
            const int status = std::system(command.c_str());
            if (std::filesystem::exists(staging + "/LC_NUMERIC")) {
                std::filesystem::remove_all(target, error);
                std::filesystem::rename(staging, target, error);
            }
            if (Works(folder)) {
                result = folder;
            } else {
                why =
                    "no comma-decimal locale: \"localedef -i de_DE -f UTF-8\" (Debian package "
                    "locales) exited with " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                    " and left no usable " + target;
            }
        }
        ::flock(lock, LOCK_UN);
        ::close(lock);
        return result;
    }
};

// The C library's locale set to the comma one for the life of the object, in
// the whole process: set it before the threads that should see it start. The
// locale and LOCPATH from before come back afterwards.
class ScopedCommaLocale {
  public:
    explicit ScopedCommaLocale(const std::string& folder) {
        if (const char* path = std::getenv("LOCPATH")) oldPath_ = path;
        oldLocale_ = std::setlocale(LC_ALL, nullptr);
        ::setenv("LOCPATH", folder.c_str(), 1);
        set_ = std::setlocale(LC_ALL, CommaLocale::kName) != nullptr &&
               std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~ScopedCommaLocale() {
        if (oldPath_) {
            ::setenv("LOCPATH", oldPath_->c_str(), 1);
        } else {
            ::unsetenv("LOCPATH");
        }
        std::setlocale(LC_ALL, oldLocale_.c_str());
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // The comma locale is in effect.
    bool Set() const { return set_; }

  private:
    std::optional<std::string> oldPath_;
    std::string oldLocale_;
    bool set_ = false;
};

inline bool CommaLocale::Works(const std::string& folder) {
    if (!std::filesystem::exists(folder + "/" + kName + "/LC_NUMERIC")) return false;
    return ScopedCommaLocale(folder).Set();
}

// A test whose body runs with the comma locale set in the process; skipped,
// saying why, where none can be had.
class CommaLocaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        const std::optional<std::string> folder = CommaLocale::Folder(why);
        if (!folder) GTEST_SKIP() << why;
        localeFolder = *folder;
        locale_.emplace(*folder);
        ASSERT_TRUE(locale_->Set());
    }

    std::string localeFolder;

  private:
    // Ends with the fixture, after whatever the test made has gone.
    std::optional<ScopedCommaLocale> locale_;
};

}  // namespace ondrix::test
