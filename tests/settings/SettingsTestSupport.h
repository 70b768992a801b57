#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FileText.h"
#include "support/TempFolder.h"
#include "support/TestDoubles.h"

namespace ondrix::test {

// A scratch folder that also serves as HOME and XDG config home, so nothing
// touches the real user's files.
class ScratchHome {
  public:
    ScratchHome() : folder_("ondrix-settings") {
        setenv("HOME", folder_.Path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }

    const std::filesystem::path& Root() const { return folder_.Path(); }
    std::string Path(const std::string& name) const { return folder_ / name; }

  private:
    TempFolder folder_;
};

inline std::string DataFile(const std::string& name) {
    return std::string(ONDRIX_TEST_DATA) + "/" + name;
}

}  // namespace ondrix::test
