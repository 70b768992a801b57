#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ProfileText.h"

namespace ondrix {

// A configuration file on disk. Every call opens, reads (and for writes
// rewrites) the whole file and closes it again; a missing file reads as a
// file without keys. A failed rewrite leaves the old file untouched.
class ProfileFile {
  public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // For many reads or writes at once: one read of the file, one rewrite.
    ProfileText Load() const;
    // False when the file exists but cannot be read.
    bool Read(ProfileText& text) const;
    bool Store(const ProfileText& text) const;

    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue,
                           std::size_t bufferSize = ProfileText::kTextBuffer) const;
    bool ReadStruct(std::string_view section, std::string_view key, void* data,
                    std::size_t size) const;
    std::vector<std::string> ReadSection(std::string_view section) const;

    // False when the value is refused or the file cannot be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool WriteStruct(std::string_view section, std::string_view key, const void* data,
                     std::size_t size);

  private:
    std::string path_;
};

}  // namespace ondrix
