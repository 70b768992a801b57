// The recorder's defaults come from the program's configuration file, found
// as the program finds it; the command line overrides them for one run and
// the file is never written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RecorderRig.h"
#include "rec/RecorderOptions.h"
#include "rec/RecorderSetup.h"
#include "settings/ProfileFile.h"

namespace ondrix::test {
namespace {

// A configuration with every key the recorder reads set away from its default.
void WriteConfig(const std::string& path, int progLoad = 1) {
    ProfileFile file(path);
    file.WriteInt("General", "ProgLoad", progLoad);
    file.WriteInt("General", "BdfPLUS", 0);
    file.WriteInt("Main", "Modules", 5);
    file.WriteInt("Main", "Touch", 1);
    file.WriteInt("Main", "DecIdx", 3);
    file.WriteInt("Main", "TrigDec", 1);
    ChannelStateMap map{};
    map[0] = 3;  // an offset class: loads as "on"
    map[1] = 255;
    map[257] = 255;
    file.WriteStruct("Main", "MapPresent", map.data(), map.size());
    const std::vector<std::pair<const char*, int>> acq = {
        {"MainTimer", 100},    {"FrameLen", 500}, {"PreTrig", 100}, {"PostTrig", 400},
        {"TrigIdleTime", 120}, {"AcqMode", 1},    {"TrigLoHi", 4},  {"Gate0Hi", 2}};
    for (const auto& [key, value] : acq) file.WriteInt("AcqAndTrig", key, value);
}

std::optional<RecorderSetup> Resolve(std::vector<std::string> args, std::string& error) {
    std::vector<std::string> all = {"--out", "x.bdf", "--seconds", "1"};
    all.insert(all.end(), args.begin(), args.end());
    const auto options = RecorderOptionsParser::Parse(all, error);
    if (!options) return std::nullopt;
    return RecorderSetup::Resolve(*options, error);
}

class RecorderSetupTest : public ::testing::Test {
  protected:
    TempFolder home;
    const std::string config = home / "station.cfg";
};

TEST_F(RecorderSetupTest, DefaultsComeFromTheFileAndOptionsOverrideThemWithoutWritingBack) {
    WriteConfig(config);
    const std::string before = ReadText(config);

    std::string error;
    const auto defaults = Resolve({"--config", config}, error);
    ASSERT_TRUE(defaults.has_value()) << error;
    EXPECT_EQ(defaults->settings.BdfPLUS, 0);
    EXPECT_EQ(defaults->settings.MainTimer, 100);
    EXPECT_EQ(defaults->panel, (HardwarePanelSettings{1, 5, 1, 3}));
    EXPECT_EQ(defaults->TargetRate(), 512);
    const AcqAndTrigSettings& acq = defaults->settings.AcqAndTrig;
    EXPECT_EQ(acq.FrameLen, 500);
    EXPECT_EQ(acq.PreTrig, 100);
    EXPECT_EQ(acq.AcqMode, 1);
    EXPECT_EQ(acq.TrigLoHi, 4);
    EXPECT_EQ(acq.Gate0Hi, 2);
    EXPECT_EQ(acq.TrigIdleTime, 120);
    ChannelStateMap on{};
    on[0] = on[1] = on[257] = kChannelOnNoData;
    EXPECT_EQ(defaults->channelMap, on);

    const auto overridden = Resolve({"--config",   config,
                                     "--modules",  "9",
                                     "--decimate", "0",
                                     "--plain",    "--record-ms",
                                     "2000",       "--pretrigger-ms",
                                     "300",        "--channels",
                                     "C4",         "--trigger-rising",
                                     "0x2",        "--idle-ms",
                                     "50",         "--gate",
                                     "1:0x8:0",    "--and",
                                     "1"},
                                    error);
    ASSERT_TRUE(overridden.has_value()) << error;
    EXPECT_EQ(overridden->panel, (HardwarePanelSettings{1, 9, 1, 0}));
    EXPECT_EQ(overridden->settings.BdfPLUS, 0);
    const AcqAndTrigSettings& o = overridden->settings.AcqAndTrig;
    EXPECT_EQ(o.FrameLen, 2000);
    EXPECT_EQ(o.PreTrig, 300);
    EXPECT_EQ(o.PostTrig, 1700);
    EXPECT_EQ(o.TrigLoHi, 2);
    // The START bit leaves gate 0, as the settings page would store it.
    EXPECT_EQ(o.Gate0Hi, 0);
    EXPECT_EQ(o.Gate1Hi, 8);
    EXPECT_EQ(o.And1, 1);
    EXPECT_EQ(o.TrigIdleTime, 50);
    ChannelStateMap c4{};
    c4[2 * 32 + 3] = kChannelOnNoData;
    EXPECT_EQ(overridden->channelMap, c4);

    EXPECT_EQ(ReadText(config), before);
}

TEST_F(RecorderSetupTest, WithoutProgLoadTheProgramsStartValuesApply) {
    WriteConfig(config, 0);
    std::string error;
    const auto setup = Resolve({"--config", config}, error);
    ASSERT_TRUE(setup.has_value()) << error;
    EXPECT_EQ(setup->panel, HardwarePanelSettings{});
    EXPECT_EQ(setup->settings.AcqAndTrig, AcqAndTrigSettings{});
    EXPECT_EQ(setup->channelMap, ChannelStateMap{});
    EXPECT_EQ(setup->settings.BdfPLUS, 0);  // General is read regardless
}

TEST_F(RecorderSetupTest, OptionsThatDoNotFitAreRefused) {
    WriteConfig(config);
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--config", config, "--pretrigger-ms", "600"}, "record length of 500 ms"},
        {{"--config", config, "--record-ms", "125", "--pretrigger-ms", "126"}, "--pretrigger-ms"},
        {{"--config", home / "missing.cfg"}, "cannot read the configuration file"},
        {{"--config", config, "--channels", "A1-Z9"}, "unknown channel name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string error;
        EXPECT_FALSE(Resolve(c.args, error).has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The per-user record names the file; without it the default file in the
// documents folder is used. Finding it creates neither.
TEST_F(RecorderSetupTest, TheFileIsFoundAsTheProgramFindsIt) {
    const char* keys[] = {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
    std::vector<std::optional<std::string>> saved;
    for (const char* key : keys) {
        const char* value = std::getenv(key);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);

    EXPECT_EQ(RecorderSetup::ProgramConfigPath(), home / "Documents/Ondx/Ondrix.cfg");
    std::string error;
    const auto defaults = Resolve({}, error);
    ASSERT_TRUE(defaults.has_value()) << error;
    EXPECT_EQ(defaults->settings.ConfigPath, home / "Documents/Ondx/Ondrix.cfg");
    EXPECT_EQ(defaults->settings.AcqAndTrig.FrameLen, 1000);  // the key's default
    EXPECT_FALSE(std::filesystem::exists(home / "config"));
    EXPECT_FALSE(std::filesystem::exists(home / "Documents"));

    WriteConfig(config);
    std::filesystem::create_directories(home / "config/Velk");
    WriteText(home / "config/Velk/Ondx.conf", "[Settings]\nCfgFile=" + config + "\n");
    const auto stored = Resolve({}, error);
    ASSERT_TRUE(stored.has_value()) << error;
    EXPECT_EQ(stored->settings.ConfigPath, config);
    EXPECT_EQ(stored->settings.AcqAndTrig.FrameLen, 500);

    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) {
            setenv(keys[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(keys[i]);
        }
    }
}

}  // namespace
}  // namespace ondrix::test
