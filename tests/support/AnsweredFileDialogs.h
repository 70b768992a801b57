#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileTime.h"
#include "recording/NewFileDialogs.h"
#include "recording/RecordingDescription.h"

namespace ondrix::test {

// The dialogs of New, Open and the Matlab export, answered as the test sets
// them, remembering what each was opened with. Unless told otherwise the
// operator cancels every one.
class AnsweredFileDialogs : public NewFileDialogs {
  public:
    // The description dialog: accepted when `describe`, with these fields.
    bool describe = false;
    LocalTime describedAt{2024, 1, 5};
    std::string patientCode = "P001";
    std::string investigationCode = "VEP";
    std::string equipment;
    // The folder browser: this folder, or cancelled.
    std::optional<std::string> browse;
    // The save dialog of New: `saveAs`, or the proposed name with ".bdf" when
    // `saveProposed`, in the folder it opens in (`fallback` when that is
    // empty and a fallback is set); cancelled when neither is set.
    std::optional<std::string> saveAs;
    bool saveProposed = false;
    std::string fallback;
    // The open dialog of File Open and the save dialog of the Matlab export.
    std::optional<std::string> openPath;
    std::optional<std::string> matlabPath;

    // What the dialogs were opened with, and the path New was given.
    std::vector<std::string> browseTitles;
    std::string savedFolder, proposed, chosen;
    std::string openedIn, matlabFolder, matlabName;

    bool Describe(RecordingDescription& description) override {
        if (!describe) return false;
        description = RecordingDescription::Make(describedAt, patientCode, PatientDetails{},
                                                 investigationCode, "", equipment);
        return true;
    }
    std::optional<std::string> BrowseFolder(const std::string& title) override {
        browseTitles.push_back(title);
        return browse;
    }
    std::optional<std::string> SaveFile(const std::string& folder,
                                        const std::string& proposedName) override {
        savedFolder = folder;
        proposed = proposedName;
        if (!saveAs && !saveProposed) return std::nullopt;
        const std::string base = folder.empty() && !fallback.empty() ? fallback + "/" : folder;
        chosen = base + (saveProposed ? proposedName + ".bdf" : *saveAs);
        return chosen;
    }
    std::optional<std::string> OpenFile(const std::string& folder) override {
        openedIn = folder;
        return openPath;
    }
    std::optional<std::string> SaveMatlabFile(const std::string& folder,
                                              const std::string& proposedName) override {
        matlabFolder = folder;
        matlabName = proposedName;
        return matlabPath;
    }
};

}  // namespace ondrix::test
