#pragma once

#include <string>

namespace ondrix {

// The per-user folders, taken from the environment (HOME and the XDG
// variables), so tests can point them at a scratch folder.
class UserFolders {
  public:
    static std::string Home();
    // $XDG_CONFIG_HOME, else ~/.config.
    static std::string ConfigHome();
    // $XDG_DOCUMENTS_DIR, else the DOCUMENTS entry of the user-dirs file,
    // else ~/Documents.
    static std::string Documents();
};

}  // namespace ondrix
