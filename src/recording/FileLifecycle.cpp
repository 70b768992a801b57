/*
 * Creates a new recording file once the operator has described it. NewFile takes the description,
 * works out the folder from the settings and offers to create it when missing, asks the save
 * dialog for a name, and passes that path, with ".bdf" added when it has no extension, to
 * BdfFile::CreateFile. ConfirmCloseAtExit asks before leaving while a file is open for writing.
 */
#include "recording/FileLifecycle.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "bdf/BdfMainHeader.h"
#include "platform/UserPrompt.h"
#include "recording/BdfFile.h"
#include "recording/NewFileDialogs.h"
#include "recording/RecordingDescription.h"
#include "recording/RecordingTexts.h"
#include "recording/SafePathComponent.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

namespace {

std::string NoDirectoryQuestion(const std::string& folder) {
    // Formats twice, first only to measure; size + 1 lets snprintf put its terminating null in the
    // slot the string keeps after its last character.
    const int size = std::snprintf(nullptr, 0, RecordingTexts::kNoDirectory, folder.c_str());
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, RecordingTexts::kNoDirectory, folder.c_str());
    return text;
}

}  // namespace

std::string FileLifecycle::ProposedFolder(const ProgramSettings& settings,
                                          std::string_view investigationCode,
                                          std::string_view patientCode) {
    // With both subfolder settings on, the folder becomes Folder/investigation/patient/, each code
    // passed through SafePathComponent; the result always ends in "/".
    std::string folder = settings.Folder;
    if (settings.ExpSubFolder != 0) folder += "/" + SafePathComponent(investigationCode);
    if (settings.SubjSubFolder != 0) folder += "/" + SafePathComponent(patientCode);
    return folder + "/";
}

std::string FileLifecycle::ProposedName(std::string_view patientCode, const LocalTime& now) {
    char stamp[32];
    // The stamp reads "_YYMMDDD_HHMM_" without the extra D: two-digit year, month, day, then hour
    // and minute, each zero-padded.
    std::snprintf(stamp, sizeof stamp, "_%02d%02d%02d_%02d%02d_", now.year % 100, now.month,
                  now.day, now.hour, now.minute);
    return SafePathComponent(patientCode) + stamp;
}

std::string FileLifecycle::WithExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only a dot in the last path component counts: "/a.b/run" gets ".bdf", while "run.edf" is
    // kept as it is.
    if (path.find('.', nameStart) != std::string::npos) return path;
    return path + ".bdf";
}

bool FileLifecycle::NewFile(BdfFile& file, ProgramSettings& settings, NewFileDialogs& dialogs,
                            UserPrompt& prompt, const LocalTime& now) {
    // Refuses, changing nothing, while any file is open.
    if (file.IsOpen()) return false;
    BdfMainHeader image;
    image.Reset();

    RecordingDescription description;
    if (!dialogs.Describe(description)) return false;

    std::string folder;
    if (settings.FileFolder != 0) {
        // An empty Folder is asked for once and kept in the settings for later files.
        if (settings.Folder.empty()) {
            const std::optional<std::string> chosen =
                dialogs.BrowseFolder(RecordingTexts::kSelectFolder);
            if (!chosen) return false;
            settings.Folder = *chosen;
        }
        folder = ProposedFolder(settings, description.investigationCode, description.patientCode);
        std::error_code error;
        // The error_code overloads do not throw; an error counts as not a directory.
        if (!std::filesystem::is_directory(folder, error)) {
            const PromptAnswer answer =
                prompt.Ask(NoDirectoryQuestion(folder), RecordingTexts::kNoDirectoryCaption,
                           PromptButtons::YesNo);
            if (answer == PromptAnswer::Yes) {
                // A failure shows up as the save dialog opening elsewhere.
                std::filesystem::create_directories(folder, error);
            } else {
                // Declining leaves the folder empty for the save dialog.
                folder.clear();
            }
        }
    }

    description.ApplyTo(image);
    const std::optional<std::string> chosen =
        dialogs.SaveFile(folder, ProposedName(description.patientCode, now));
    // Cancelling the dialog or choosing an empty name creates nothing.
    if (!chosen || chosen->empty()) return false;
    // The save dialog asked before a file is replaced.
    return file.CreateFile(WithExtension(*chosen), image, ExistingFile::Replace);
}

bool FileLifecycle::ConfirmCloseAtExit(const BdfFile& file, UserPrompt& prompt) {
    // Only a file open for writing needs confirming; otherwise leaving goes ahead.
    if (!file.IsOpenForWriting()) return true;
    return prompt.Ask(RecordingTexts::kCloseFile, RecordingTexts::kCloseFileCaption,
                      PromptButtons::YesNo) == PromptAnswer::Yes;
}

}  // namespace ondrix
