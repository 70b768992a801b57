#include "shell/HelpPages.h"

#include <QFileInfo>

// Set by the build from the install folders; the default matches them.
#ifndef ONDRIX_INSTALLED_HELP_FOLDER
#define ONDRIX_INSTALLED_HELP_FOLDER "../../share/ondrix/help"
#endif

namespace ondrix {

const char* const HelpPages::kInstalledFolder = ONDRIX_INSTALLED_HELP_FOLDER;

QString HelpPages::IndexPath(const QString& programFolder) {
    const QString beside = programFolder + "/help/index.html";
    if (QFileInfo::exists(beside)) return beside;
    const QString installed =
        QFileInfo(programFolder + "/" + kInstalledFolder + "/index.html").absoluteFilePath();
    if (QFileInfo::exists(installed)) return installed;
    return beside;
}

}  // namespace ondrix
