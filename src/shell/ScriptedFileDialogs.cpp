#include "shell/ScriptedFileDialogs.h"

#include <filesystem>

#include "platform/FileTime.h"
#include "recording/RecordingDescription.h"

namespace ondrix {

bool ScriptedFileDialogs::Describe(RecordingDescription& description) {
    description = RecordingDescription::Make(FileTimeToLocalTime(LocalFileTimeNow()), "X",
                                             PatientDetails{}, "", "", "");
    return true;
}

std::optional<std::string> ScriptedFileDialogs::BrowseFolder(const std::string&) {
    return std::filesystem::absolute(path_).parent_path().string();
}

std::optional<std::string> ScriptedFileDialogs::SaveFile(const std::string&, const std::string&) {
    // Nobody is there to be asked about replacing a file: an existing one is kept.
    std::error_code error;
    if (std::filesystem::exists(path_, error) || error) return std::nullopt;
    return std::filesystem::absolute(path_).string();
}

}  // namespace ondrix
