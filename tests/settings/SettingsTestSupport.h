#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/UserPrompt.h"

namespace ondrix::test {

// A scratch folder that also serves as HOME and XDG config home, so nothing
// touches the real user's files.
class ScratchHome {
  public:
    ScratchHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ondrix-settings-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        setenv("HOME", root_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    ~ScratchHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

  private:
    std::filesystem::path root_;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string DataFile(const std::string& name) {
    return std::string(ONDRIX_TEST_DATA) + "/" + name;
}

// Records what the flows tell the operator.
class RecordingPrompt : public UserPrompt {
  public:
    struct Shown {
        std::string text;
        std::string caption;
        PromptIcon icon;
    };
    std::vector<Shown> shown;

    void Show(const std::string& text, const std::string& caption, PromptIcon icon) override {
        shown.push_back({text, caption, icon});
    }
    PromptAnswer Ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override {
        return PromptAnswer::Cancel;
    }
};

}  // namespace ondrix::test
