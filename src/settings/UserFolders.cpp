/*
 * Finds the user's home, configuration and documents folders. Each is tried first in the
 * environment, then in the passwd entry or the user-dirs file, then at a fixed fallback. Documents
 * reads user-dirs.dirs under ConfigHome, so XDG_CONFIG_HOME also moves where that file is looked
 * for.
 */
#include "settings/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace ondrix {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both come back empty, and every caller treats both as
    // absent.
    return value ? std::string(value) : std::string();
}

// The DOCUMENTS line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents"
// or an absolute path in quotes.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::ifstream in(UserFolders::ConfigHome() + "/user-dirs.dirs");
    std::string line;
    static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
        if (!text.starts_with(kKey)) continue;
        text.remove_prefix(kKey.size());
        // Only quoted values count; an unquoted or unclosed line is skipped, and the search goes
        // on to later lines.
        if (text.size() < 2 || text.front() != '"') continue;
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) continue;
        const std::string_view path = text.substr(1, close - 1);
        // substr(5) keeps the slash: "$HOME/Docs" with home /h gives /h/Docs. Any other value,
        // such as a relative path, falls through and the line is skipped.
        if (path.starts_with("$HOME/")) return home + std::string(path.substr(5));
        if (path == "$HOME") return home;
        if (path.starts_with("/")) return std::string(path);
    }
    return {};
}

}  // namespace

std::string UserFolders::Home() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when no limit is known, so 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir) {
        return result->pw_dir;
    }
    // With neither HOME nor a passwd entry, every folder ends up under /tmp rather than at an
    // empty path.
    return "/tmp";
}

std::string UserFolders::ConfigHome() {
    const std::string config = Environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as if unset.
    if (!config.empty() && config.front() == '/') return config;
    return Home() + "/.config";
}

std::string UserFolders::Documents() {
    const std::string documents = Environment("XDG_DOCUMENTS_DIR");
    // Unlike XDG_CONFIG_HOME, this value is taken as it stands, relative or not.
    if (!documents.empty()) return documents;
    const std::string home = Home();
    const std::string fromFile = DocumentsFromUserDirs(home);
    if (!fromFile.empty()) return fromFile;
    return home + "/Documents";
}

}  // namespace ondrix
