#pragma once

#include <string>
#include <string_view>

namespace ondrix {

// Replaces a file's whole contents so that a failed or interrupted write
// leaves the old file as it was: the new text goes to a temporary file in
// the same folder, reaches the disk, and is then renamed over the old one.
// A symbolic link stays a link (its target is replaced), and the file keeps
// its permission bits and, where allowed, its owner.
class FileReplacer {
  public:
    // False when the file could not be replaced; nothing is left behind.
    static bool Replace(const std::string& path, std::string_view data);

    // The file a write to `path` lands on once symbolic links are followed;
    // `path` itself when it is no link (or does not exist).
    static std::string WriteTarget(const std::string& path);
};

}  // namespace ondrix
