#include "shell/StarterConfiguration.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include "dsp/DisplayFilterTable.h"
#include "platform/FileIo.h"
#include "settings/ChannelStateMap.h"
#include "settings/HardwarePanelSettings.h"
#include "settings/ProgramSettings.h"
#include "settings/UserFolders.h"
#include "views/ScaleRules.h"
#include "views/ViewSettings.h"
#include "views/ViewSettingsStore.h"

namespace ondrix {

namespace {

int HighPassIndex() {
    const auto names = DisplayFilterTable::HighPassNames();
    const auto found = std::find_if(names.begin(), names.end(), [](const char* name) {
        return std::string_view(name) == StarterConfiguration::kHighPass;
    });
    return found != names.end() ? static_cast<int>(found - names.begin()) : 0;
}

}  // namespace

std::string StarterConfiguration::DataFolder() {
    return UserFolders::Documents() + "/" + kDataFolder;
}

ProfileText StarterConfiguration::Text() {
    ProfileText file;
    ProgramSettings settings;
    // Every new view starts from "DEFAULT", not only the first.
    settings.WinLoadInd = 0;
    // A folder of its own from the start: no question before the first file.
    settings.Folder = DataFolder();
    settings.MatlabFolder = DataFolder();
    settings.Save(file, KeyGroup::Settings);
    settings.Save(file, KeyGroup::ProgramState);

    ChannelStateMap map{};
    std::fill_n(map.begin(), kChannelsOn, kChannelOnNoData);
    file.WriteStruct(ProgramSettings::kMain, "MapPresent", map.data(), map.size());

    HardwarePanelSettings panel;
    panel.modules = kModules;
    panel.touchproofs = 1;
    panel.Save(file);

    ViewSettings view;
    view.scale = kScaleMicrovolts;
    view.scaleUnit = ScaleRules::kMicro;
    view.scaleCounts = ScaleRules::Counts(view.scale, view.scaleUnit);
    view.highPass = HighPassIndex();
    std::fill_n(view.displayMap.begin(), kChannelsOn, uint8_t{1});
    ViewSettingsStore::Save(file, ViewSettingsStore::kDefaultSection,
                            ViewSettingsStore::Kind::Oscilloscope, view);
    return file;
}

StarterConfiguration::Outcome StarterConfiguration::WriteIfMissing(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target(path);
    // A dangling link counts as something there.
    if (std::filesystem::symlink_status(target, error).type() !=
        std::filesystem::file_type::not_found) {
        return error ? Outcome::Failed : Outcome::Exists;
    }
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    // Made only if nothing appeared meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Outcome::Exists : Outcome::Failed;
    const std::string text = Text().Serialise();
    const bool written = FileIo::WriteFullyAt(fd, text.data(), text.size(), 0);
    const bool closed = ::close(fd) == 0;
    if (written && closed) {
        // Asked for again (and made) at New should this fail.
        std::filesystem::create_directories(DataFolder(), error);
        return Outcome::Written;
    }
    // No half file left behind to be taken for a configuration.
    ::unlink(path.c_str());
    return Outcome::Failed;
}

}  // namespace ondrix
