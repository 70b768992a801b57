/*
 * Tests how ProgramSettings picks its config-file path: a path stored in a per-user registry file
 * is used, and otherwise a default under the documents folder is used and written back. It also
 * covers how the documents folder is found and when a newly set path is recorded. Each test builds
 * a fresh ScratchHome, and every path is read relative to it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SettingsTestSupport.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsRegistry.h"
#include "settings/UserFolders.h"

namespace ondrix {
namespace {

using test::ReadText;
using test::ScratchHome;
using test::WriteText;

// The same maker string goes to both SettingsRegistry and ResolveConfigPath; its registry file
// lies under config/Velk, which the test creates before writing to it.
constexpr const char* kMaker = "Velk\\Ondx";

TEST(ConfigPathTest, StoredPathIsUsedAndAMissingOrEmptyValueGetsTheDefault) {
    struct Case {
        const char* registryText;  // nullptr: no record at all
        const char* expected;      // nullptr: the default path
        const char* storedAfter;
    };
    // Section and key names match whatever their case and blanks around '=' are ignored. An empty
    // value, an empty file, or the key under another section all fall back to the default, which
    // is then stored, so a null storedAfter means the default path.
    const Case cases[] = {
        {nullptr, nullptr, nullptr},
        {"[Settings]\nCfgFile=/data/lab/Other.cfg\n", "/data/lab/Other.cfg", "/data/lab/Other.cfg"},
        {"[settings]\ncfgfile = /data/lab/Other.cfg\n", "/data/lab/Other.cfg",
         "/data/lab/Other.cfg"},
        {"", nullptr, nullptr},
        {"[Settings]\nCfgFile=\n", nullptr, nullptr},
        {"[Other]\nCfgFile=/x.cfg\n", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        ScratchHome home;
        const SettingsRegistry registry(kMaker);
        if (c.registryText) {
            std::filesystem::create_directories(home.Path("config/Velk"));
            WriteText(registry.FilePath(), c.registryText);
        }
        ProgramSettings settings;
        settings.ResolveConfigPath(kMaker);
        const std::string defaultPath = home.Path("Documents/Ondx/Ondrix.cfg");
        EXPECT_EQ(settings.ConfigPath, c.expected ? c.expected : defaultPath)
            << (c.registryText ? c.registryText : "(no record)");
        // In every case the registry ends up holding the resolved path, so a missing record is
        // created.
        EXPECT_EQ(registry.ReadConfigPath(), c.storedAfter ? c.storedAfter : defaultPath);
        // The folder is made at every start, used or not.
        EXPECT_TRUE(std::filesystem::is_directory(home.Path("Documents/Ondx")));
    }
}

// Lookup order: the XDG_DOCUMENTS_DIR environment variable first, then the XDG_DOCUMENTS_DIR line
// of config/user-dirs.dirs ($HOME is expanded, an absolute path is kept as it is), then Documents
// under the home folder.
TEST(ConfigPathTest, DocumentsFolderComesFromTheEnvironmentThenUserDirsThenHome) {
    ScratchHome home;
    EXPECT_EQ(UserFolders::Documents(), home.Path("Documents"));

    std::filesystem::create_directories(home.Path("config"));
    WriteText(home.Path("config/user-dirs.dirs"),
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(UserFolders::Documents(), home.Path("Dokumente"));

    WriteText(home.Path("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    EXPECT_EQ(UserFolders::Documents(), "/srv/docs");

    setenv("XDG_DOCUMENTS_DIR", home.Path("envdocs").c_str(), 1);
    EXPECT_EQ(UserFolders::Documents(), home.Path("envdocs"));
    ProgramSettings settings;
    settings.ResolveConfigPath(kMaker);
    EXPECT_EQ(settings.ConfigPath, home.Path("envdocs/Ondx/Ondrix.cfg"));
}

// SetConfigPath always changes ConfigPath, but writes to the registry only while its file exists;
// once the file is removed, no new one is made.
TEST(ConfigPathTest, NewPathIsRecordedOnlyWhereTheRecordExists) {
    ScratchHome home;
    ProgramSettings settings;
    settings.ResolveConfigPath(kMaker);
    const SettingsRegistry registry(kMaker);
    settings.SetConfigPath("/data/new.cfg");
    EXPECT_EQ(settings.ConfigPath, "/data/new.cfg");
    EXPECT_EQ(registry.ReadConfigPath(), "/data/new.cfg");

    std::filesystem::remove(registry.FilePath());
    settings.SetConfigPath("/data/third.cfg");
    EXPECT_EQ(settings.ConfigPath, "/data/third.cfg");
    EXPECT_FALSE(std::filesystem::exists(registry.FilePath()));
}

}  // namespace
}  // namespace ondrix
