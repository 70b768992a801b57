#pragma once

#include "recording/NewFileDialogs.h"

class QWidget;

namespace ondrix {

class ProgramSettings;
class UserPrompt;

// The file dialogs as windows: the description dialog, the folder browser,
// the save dialogs of New and of the Matlab export, and the open dialog.
class QtFileDialogs : public NewFileDialogs {
  public:
    QtFileDialogs(QWidget* parent, ProgramSettings& settings, UserPrompt& prompt)
        : parent_(parent), settings_(settings), prompt_(prompt) {}

    // The dialogs open over this window from now on.
    void OpenOver(QWidget* window) { parent_ = window; }

    bool Describe(RecordingDescription& description) override;
    std::optional<std::string> BrowseFolder(const std::string& title) override;
    std::optional<std::string> SaveFile(const std::string& folder,
                                        const std::string& proposedName) override;
    std::optional<std::string> OpenFile(const std::string& folder) override;
    std::optional<std::string> SaveMatlabFile(const std::string& folder,
                                              const std::string& proposedName) override;

  private:
    QWidget* parent_;
    ProgramSettings& settings_;
    UserPrompt& prompt_;
};

}  // namespace ondrix
