#pragma once

#include <optional>
#include <string>

namespace ondrix {

struct RecordingDescription;

// The file dialogs of the main window: those of File New, File Open and the
// Matlab export. The main window shows real dialogs; a headless caller
// answers with a path and a description it already has.
class NewFileDialogs {
  public:
    virtual ~NewFileDialogs() = default;

    // The patient and recording description; false unless accepted.
    virtual bool Describe(RecordingDescription& description) = 0;
    // A folder browser with this title; nothing when cancelled.
    virtual std::optional<std::string> BrowseFolder(const std::string& title) = 0;
    // The save dialog ("Zezuror *.bdf files", asking before replacing a
    // file) opened in `folder` (empty: wherever the platform puts it) with
    // the proposed name; the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> SaveFile(const std::string& folder,
                                                const std::string& proposedName) = 0;
    // The open dialog of File Open ("Zezuror *.bdf files" and "All Files")
    // opened in `folder`; the chosen path, or nothing when cancelled. A
    // headless caller opens nothing.
    virtual std::optional<std::string> OpenFile(const std::string& folder) {
        (void)folder;
        return std::nullopt;
    }
    // The save dialog of the Matlab export ("Matlab files (*.mat)", asking
    // before replacing a file) opened in `folder` (empty: wherever the
    // platform puts it) with the proposed name; a name without extension
    // gets ".mat". Nothing when cancelled.
    virtual std::optional<std::string> SaveMatlabFile(const std::string& folder,
                                                      const std::string& proposedName) {
        (void)folder, (void)proposedName;
        return std::nullopt;
    }
};

}  // namespace ondrix
