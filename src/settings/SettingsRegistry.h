#pragma once

#include <optional>
#include <string>

namespace ondrix {

// Per-user record of where the configuration file is: the value CfgFile in
// section "Settings" of <config home>/<maker>/<name>.conf.
class SettingsRegistry {
  public:
    static constexpr const char* kSection = "Settings";
    static constexpr const char* kValue = "CfgFile";

    // makerAndName as "Velk\\Ondx".
    explicit SettingsRegistry(const std::string& makerAndName);

    const std::string& FilePath() const { return filePath_; }
    bool Exists() const;
    // Makes the folder and the file; true when the file exists afterwards.
    bool Create() const;
    // Nothing when the value is missing or empty.
    std::optional<std::string> ReadConfigPath() const;
    bool WriteConfigPath(const std::string& path) const;

  private:
    std::string filePath_;
};

}  // namespace ondrix
