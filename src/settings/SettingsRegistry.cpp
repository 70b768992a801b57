/*
 * Locates the per-user record file and reads or writes the configuration path kept in it. The
 * constructor fixes the file's path once, and each read or write opens the file afresh.
 */
#include "settings/SettingsRegistry.h"

#include <filesystem>
#include <fstream>

#include "settings/ProfileFile.h"
#include "settings/UserFolders.h"

namespace ondrix {

namespace {

// Paths may be longer than the 255 characters of an ordinary text value.
constexpr std::size_t kPathBuffer = 4096;

}  // namespace

SettingsRegistry::SettingsRegistry(const std::string& makerAndName) {
    std::string relative = makerAndName;
    // Backslashes become folder separators, so "Velk\\Ondx" gives <config home>/Velk/Ondx.conf.
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    filePath_ = UserFolders::ConfigHome() + "/" + relative + ".conf";
}

bool SettingsRegistry::Exists() const {
    std::error_code error;
    return std::filesystem::is_regular_file(filePath_, error);
}

bool SettingsRegistry::Create() const {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), error);
    // Append mode makes an empty file without truncating one that already exists; a folder error
    // above only shows in the result.
    if (!Exists()) std::ofstream(filePath_, std::ios::app);
    return Exists();
}

std::optional<std::string> SettingsRegistry::ReadConfigPath() const {
    const auto value = ProfileFile(filePath_).Load().Find(kSection, kValue);
    if (!value || value->empty()) return std::nullopt;
    // Longer values are cut to kPathBuffer - 1, that is 4095, characters.
    return value->substr(0, kPathBuffer - 1);
}

bool SettingsRegistry::WriteConfigPath(const std::string& path) const {
    return ProfileFile(filePath_).WriteString(kSection, kValue, path);
}

}  // namespace ondrix
