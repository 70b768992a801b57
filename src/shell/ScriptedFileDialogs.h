#pragma once

#include <string>

#include "recording/NewFileDialogs.h"

namespace ondrix {

// File New answered without windows: the file is the one named on the
// command line and the description holds only "X" for the patient, as
// ondrix-rec writes it. Used to make pictures of a recording unattended.
class ScriptedFileDialogs : public NewFileDialogs {
  public:
    explicit ScriptedFileDialogs(std::string path) : path_(std::move(path)) {}

    bool Describe(RecordingDescription& description) override;
    std::optional<std::string> BrowseFolder(const std::string& title) override;
    std::optional<std::string> SaveFile(const std::string& folder,
                                        const std::string& proposedName) override;

  private:
    std::string path_;
};

}  // namespace ondrix
