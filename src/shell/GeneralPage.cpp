/*
 * Builds the General settings page in three groups, each control filled from ProgramSettings when
 * the page is made. Most controls only emit Changed, and their values reach the settings in Apply.
 * The window-load box, the file-folder box and Browse write their setting at once. UpdateEnabling
 * makes the window radio buttons follow the window-load box and the folder controls follow the
 * file-folder box. Apply ends by checking the storage folder, offering to create it when missing.
 */
#include "shell/GeneralPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "platform/UserPrompt.h"
#include "recording/NewFileDialogs.h"
#include "recording/RecordingFileState.h"
#include "shell/SettingsTexts.h"

namespace ondrix {

namespace {

// The settings keep flags as integers: any nonzero value shows as checked.
QCheckBox* Box(const char* text, int32_t value, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(value != 0);
    return box;
}

// Gives the flag back as 1 or 0.
int32_t Flag(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

}  // namespace

GeneralPage::GeneralPage(ProgramSettings& settings, UserPrompt& prompt, NewFileDialogs& dialogs,
                         SaveNow saveNow, QWidget* parent)
    : SettingsPage(parent),
      settings_(settings),
      prompt_(prompt),
      dialogs_(dialogs),
      saveNowAction_(std::move(saveNow)) {
    setObjectName("GeneralPage");
    auto* layout = new QVBoxLayout(this);

    auto* program = new QGroupBox(SettingsTexts::kProgramGroup, this);
    auto* programLayout = new QVBoxLayout(program);
    progLoad_ = Box(SettingsTexts::kProgLoad, settings_.ProgLoad, program);
    progSave_ = Box(SettingsTexts::kProgSave, settings_.ProgSave, program);
    saveNow_ = new QPushButton(SettingsTexts::kSaveNow, program);
    saveNow_->setAutoDefault(false);
    programLayout->addWidget(progLoad_);
    programLayout->addWidget(progSave_);
    programLayout->addWidget(saveNow_, 0, Qt::AlignLeft);
    layout->addWidget(program);

    auto* windows = new QGroupBox(SettingsTexts::kWindowsGroup, this);
    auto* windowsLayout = new QVBoxLayout(windows);
    winLoad_ = Box(SettingsTexts::kWinLoad, settings_.WinLoad, windows);
    winDefault_ = new QRadioButton(SettingsTexts::kWinDefault, windows);
    winIndividual_ = new QRadioButton(SettingsTexts::kWinIndividual, windows);
    (settings_.WinLoadInd != 0 ? winIndividual_ : winDefault_)->setChecked(true);
    windowsLayout->addWidget(winLoad_);
    windowsLayout->addWidget(winDefault_);
    windowsLayout->addWidget(winIndividual_);
    bdfPlus_ = Box(SettingsTexts::kBdfPlus, settings_.BdfPLUS, windows);
    windowsLayout->addWidget(bdfPlus_);
    layout->addWidget(windows);

    auto* storage = new QGroupBox(SettingsTexts::kStorageGroup, this);
    auto* storageLayout = new QVBoxLayout(storage);
    fileFolder_ = Box(SettingsTexts::kFileFolder, settings_.FileFolder, storage);
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(QString::fromStdString(settings_.Folder), storage);
    folder_->setObjectName("folderEdit");
    browse_ = new QPushButton(SettingsTexts::kBrowse, storage);
    browse_->setAutoDefault(false);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    expSubFolder_ = Box(SettingsTexts::kExpSubFolder, settings_.ExpSubFolder, storage);
    subjSubFolder_ = Box(SettingsTexts::kSubjSubFolder, settings_.SubjSubFolder, storage);
    storageLayout->addWidget(fileFolder_);
    storageLayout->addLayout(folderRow);
    storageLayout->addWidget(expSubFolder_);
    storageLayout->addWidget(subjSubFolder_);
    layout->addWidget(storage);
    layout->addStretch(1);

    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(progLoad_), static_cast<QAbstractButton*>(progSave_),
          static_cast<QAbstractButton*>(winDefault_), static_cast<QAbstractButton*>(winIndividual_),
          static_cast<QAbstractButton*>(expSubFolder_),
          static_cast<QAbstractButton*>(subjSubFolder_)}) {
        // These only mark the page changed; their settings are written in Apply.
        connect(button, &QAbstractButton::clicked, this, &GeneralPage::Changed);
    }
    // These two take effect at once, before any Apply.
    connect(winLoad_, &QCheckBox::clicked, this, [this] {
        // Unlike the file-folder box, this one emits no Changed.
        settings_.WinLoad = Flag(winLoad_);
        UpdateEnabling();
    });
    connect(fileFolder_, &QCheckBox::clicked, this, [this] {
        settings_.FileFolder = Flag(fileFolder_);
        UpdateEnabling();
        emit Changed();
    });
    // Typing only marks the page changed: Folder takes the text in Apply, while Browse writes it
    // at once.
    connect(folder_, &QLineEdit::textChanged, this, &GeneralPage::Changed);
    connect(browse_, &QPushButton::clicked, this, &GeneralPage::Browse);
    connect(saveNow_, &QPushButton::clicked, this, &GeneralPage::SaveSettingsNow);
    UpdateEnabling();
    // Run in the constructor too, so the BDF+ box starts enabled or disabled to match the file
    // state.
    Activate();
}

QString GeneralPage::Caption() const {
    return SettingsTexts::kGeneralCaption;
}

// Records already written fix the file's format.
void GeneralPage::Activate() {
    bdfPlus_->setEnabled(settings_.RecordingFileState != kFileStateRecords);
}

void GeneralPage::UpdateEnabling() {
    // Both window radio buttons follow the window-load box; the folder edit, Browse and both
    // subfolder boxes follow the file-folder box.
    winDefault_->setEnabled(winLoad_->isChecked());
    winIndividual_->setEnabled(winLoad_->isChecked());
    const bool folder = fileFolder_->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(browse_), static_cast<QWidget*>(folder_),
          static_cast<QWidget*>(expSubFolder_), static_cast<QWidget*>(subjSubFolder_)}) {
        control->setEnabled(folder);
    }
}

void GeneralPage::Browse() {
    const std::optional<std::string> chosen = dialogs_.BrowseFolder(SettingsTexts::kBrowseTitle);
    // A cancelled browse changes nothing.
    if (!chosen) return;
    settings_.Folder = *chosen;
    folder_->setText(QString::fromStdString(*chosen));
    emit Changed();
}

void GeneralPage::SaveSettingsNow() {
    // Without a save action the button does nothing.
    if (!saveNowAction_) return;
    const ProgramSettings::SaveReport report = saveNowAction_();
    // A successful save names ConfigPath in the message; otherwise the report's own text, caption
    // and icon are shown.
    if (report.Saved()) {
        prompt_.Show(QString(SettingsTexts::kSavedNow)
                         .arg(QString::fromStdString(settings_.ConfigPath))
                         .toStdString(),
                     SettingsTexts::kSavedNowCaption, PromptIcon::Information);
    } else {
        prompt_.Show(report.text, report.caption, report.icon);
    }
}

bool GeneralPage::Apply() {
    // Every control is written back, including the two already written on click.
    settings_.ProgLoad = Flag(progLoad_);
    settings_.ProgSave = Flag(progSave_);
    settings_.WinLoad = Flag(winLoad_);
    settings_.WinLoadInd = winIndividual_->isChecked() ? 1 : 0;
    settings_.FileFolder = Flag(fileFolder_);
    settings_.ExpSubFolder = Flag(expSubFolder_);
    settings_.SubjSubFolder = Flag(subjSubFolder_);
    settings_.Folder = folder_->text().toStdString();
    settings_.BdfPLUS = Flag(bdfPlus_);
    UpdateEnabling();
    // The folder is checked only while files go to the chosen folder; Apply is false when that
    // check fails.
    return settings_.FileFolder == 0 || CheckFolder();
}

bool GeneralPage::CheckFolder() {
    const std::string& folder = settings_.Folder;
    // An empty folder is refused with a prompt.
    if (folder.empty()) {
        prompt_.Show(SettingsTexts::kSelectFolder, "", PromptIcon::None);
        return false;
    }
    std::error_code error;
    // The error_code overload throws nothing; an error simply counts as no directory and leads to
    // the question.
    if (std::filesystem::is_directory(folder, error)) return true;
    const QString qFolder = QString::fromStdString(folder);
    const PromptAnswer answer =
        prompt_.Ask(QString(SettingsTexts::kNoDirectory).arg(qFolder).toStdString(),
                    SettingsTexts::kNoDirectoryCaption, PromptButtons::YesNo);
    // Answering No keeps the folder as typed and still lets Apply succeed.
    if (answer != PromptAnswer::Yes) return true;
    // create_directories also makes every missing parent, so a folder two levels below an existing
    // one is made in one step.
    std::filesystem::create_directories(folder, error);
    // Either a creation error or a path that is still no directory afterwards is refused with a
    // prompt.
    if (error || !std::filesystem::is_directory(folder, error)) {
        prompt_.Show(QString(SettingsTexts::kCantCreate).arg(qFolder).toStdString(), "",
                     PromptIcon::None);
        return false;
    }
    return true;
}

}  // namespace ondrix
