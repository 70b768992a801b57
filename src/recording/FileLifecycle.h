#pragma once

#include <string>
#include <string_view>

#include "platform/FileTime.h"

namespace ondrix {

class BdfFile;
class NewFileDialogs;
class ProgramSettings;
class UserPrompt;

// File New and the questions around closing a recording file.
class FileLifecycle {
  public:
    // Creates a new recording file: description, data folder, proposed name,
    // save dialog, the file itself. False when cancelled or failed; no file
    // is open then. On success the caller sets the recording up.
    static bool NewFile(BdfFile& file, ProgramSettings& settings, NewFileDialogs& dialogs,
                        UserPrompt& prompt, const LocalTime& now);

    // The folder new files are proposed in, with a final '/'; the codes become
    // single path components that stay inside the data folder.
    static std::string ProposedFolder(const ProgramSettings& settings,
                                      std::string_view investigationCode,
                                      std::string_view patientCode);
    // Patient code, "_yyMMdd", "_hhmm_".
    static std::string ProposedName(std::string_view patientCode, const LocalTime& now);
    // A name typed without extension gets ".bdf".
    static std::string WithExtension(const std::string& path);

    // At program exit: true when the program may close (no file open for
    // writing, or the operator agreed to close it).
    static bool ConfirmCloseAtExit(const BdfFile& file, UserPrompt& prompt);
};

}  // namespace ondrix
