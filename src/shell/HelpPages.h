#pragma once

#include <QString>

namespace ondrix {

// Where the help pages are: beside the program in the build tree, in the
// shared data folder once installed (the program itself sits in a private
// library folder there).
class HelpPages {
  public:
    // The installed pages' folder, relative to the program's folder.
    static const char* const kInstalledFolder;

    // The index page under programFolder: the one beside the program if it is
    // there, else the installed one if that is there, else the one beside.
    static QString IndexPath(const QString& programFolder);
};

}  // namespace ondrix
