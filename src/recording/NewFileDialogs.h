#pragma once

#include <optional>
#include <string>

namespace ondrix {

struct RecordingDescription;

// The dialogs of File New. The main window shows real dialogs; a headless
// caller answers with a path and a description it already has.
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
};

}  // namespace ondrix
