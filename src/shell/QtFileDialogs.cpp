/*
 * Implements the file dialogs over a parent window, which OpenOver can replace. Each method runs a
 * modal dialog. A cancel becomes false or an empty optional, so callers receive a result only when
 * the user confirmed one. Paths cross the interface as std::string and are converted to and from
 * QString.
 */
#include "shell/QtFileDialogs.h"

#include <QFileDialog>

#include "platform/FileTime.h"
#include "recording/RecordingDescription.h"
#include "recording/RecordingTexts.h"
#include "settings/ProgramSettings.h"
#include "shell/CDescriptionDialog.h"

namespace ondrix {

bool QtFileDialogs::Describe(RecordingDescription& description) {
    // The description dialog receives the config path, the ExpSubFolder setting as a flag, the
    // prompt and the current local time.
    CDescriptionDialog dialog(settings_.ConfigPath, settings_.ExpSubFolder != 0, prompt_,
                              FileTimeToLocalTime(LocalFileTimeNow()), parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The caller's description is overwritten only on acceptance; a cancel leaves it unchanged.
    description = dialog.Description();
    return true;
}

std::optional<std::string> QtFileDialogs::BrowseFolder(const std::string& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                             QString(), QFileDialog::ShowDirsOnly);
    // Qt returns an empty string when the user cancels.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

std::optional<std::string> QtFileDialogs::SaveFile(const std::string& folder,
                                                   const std::string& proposedName) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(
        QString("%1 (%2)").arg(RecordingTexts::kBdfFilter, RecordingTexts::kBdfPattern));
    // A name typed without a suffix gets .bdf appended.
    dialog.setDefaultSuffix("bdf");
    // An empty folder leaves the dialog in its own default directory.
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtFileDialogs::OpenFile(const std::string& folder) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The BDF filter comes first and is therefore the one active when the dialog opens. All files
    // is offered second.
    dialog.setNameFilters(
        {QString("%1 (%2)").arg(RecordingTexts::kBdfFilter, RecordingTexts::kBdfPattern),
         RecordingTexts::kAllFilesFilter});
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtFileDialogs::SaveMatlabFile(const std::string& folder,
                                                         const std::string& proposedName) {
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(RecordingTexts::kMatlabFilter);
    // A name typed without a suffix gets .mat appended.
    dialog.setDefaultSuffix("mat");
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace ondrix
