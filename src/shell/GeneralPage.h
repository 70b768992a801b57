/*
 * Declares the settings page that edits the program's general and window options directly on a
 * ProgramSettings held by reference. It also holds a prompt for asking the user and the file
 * dialogs for browsing to the data folder. A SaveNow callback, supplied by the owner, performs the
 * same save as the one made at exit. Each widget of the page is exposed through an accessor that
 * returns the raw pointer.
 */
#pragma once

#include <functional>

#include "settings/ProgramSettings.h"
#include "shell/SettingsPage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ondrix {

class NewFileDialogs;
class UserPrompt;

// "General and Windows settings": edits the program's fields directly.
class GeneralPage : public SettingsPage {
    Q_OBJECT

  public:
    // What "Save Program settings Now" does: the save made at exit.
    using SaveNow = std::function<ProgramSettings::SaveReport()>;

    // The settings, prompt and dialogs are bound as references, so the caller must keep all three
    // alive for as long as the page exists. saveNow is taken by value and kept for the button.
    GeneralPage(ProgramSettings& settings, UserPrompt& prompt, NewFileDialogs& dialogs,
                SaveNow saveNow, QWidget* parent = nullptr);

    QString Caption() const override;
    bool Apply() override;
    // Leaving the page runs Apply. Leaving therefore commits the edits, and it fails exactly when
    // Apply fails.
    bool Leave() override { return Apply(); }
    void Activate() override;

    QCheckBox* ProgLoadBox() const { return progLoad_; }
    QCheckBox* ProgSaveBox() const { return progSave_; }
    QCheckBox* WinLoadBox() const { return winLoad_; }
    QRadioButton* DefaultButton() const { return winDefault_; }
    QRadioButton* IndividualButton() const { return winIndividual_; }
    QCheckBox* BdfPlusBox() const { return bdfPlus_; }
    QCheckBox* FileFolderBox() const { return fileFolder_; }
    QLineEdit* FolderEdit() const { return folder_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* SaveNowButton() const { return saveNow_; }
    QCheckBox* ExpSubFolderBox() const { return expSubFolder_; }
    QCheckBox* SubjSubFolderBox() const { return subjSubFolder_; }

  private:
    void UpdateEnabling();
    void Browse();
    void SaveSettingsNow();
    // Step 2 of Apply: the data folder, when files are stored in one.
    bool CheckFolder();

    // The page writes into the caller's settings object in place; it keeps no separate copy.
    ProgramSettings& settings_;
    UserPrompt& prompt_;
    NewFileDialogs& dialogs_;
    // Returns a ProgramSettings::SaveReport describing the outcome of the save.
    SaveNow saveNowAction_;
    QCheckBox* progLoad_ = nullptr;
    QCheckBox* progSave_ = nullptr;
    QPushButton* saveNow_ = nullptr;
    QCheckBox* winLoad_ = nullptr;
    QRadioButton* winDefault_ = nullptr;
    QRadioButton* winIndividual_ = nullptr;
    QCheckBox* bdfPlus_ = nullptr;
    QCheckBox* fileFolder_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QCheckBox* expSubFolder_ = nullptr;
    QCheckBox* subjSubFolder_ = nullptr;
};

}  // namespace ondrix
