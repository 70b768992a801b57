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
    // A replacement written in pieces through Descriptor(): the temporary
    // file is renamed over the target only by Commit(); dropped or abandoned
    // before that, it is removed and the old file stays as it was.
    class Pending {
      public:
        Pending() = default;
        ~Pending();
        Pending(Pending&& other) noexcept;
        Pending& operator=(Pending&& other) noexcept;

        // False when the temporary file could not be made.
        bool IsOpen() const { return fd_ >= 0; }
        int Descriptor() const { return fd_; }
        // The file the replacement lands on (links followed).
        const std::string& Target() const { return target_; }
        // Brings the data to the disk and renames it into place; false, with
        // the temporary removed, when any step fails.
        bool Commit();
        void Abandon();

      private:
        friend class FileReplacer;
        int fd_ = -1;
        std::string tempPath_;
        std::string target_;
    };

    // Starts replacing `path`, or making it when it does not exist. Not
    // open when the target is no plain file or no temporary can be made.
    static Pending Begin(const std::string& path);

    // False when the file could not be replaced; nothing is left behind.
    static bool Replace(const std::string& path, std::string_view data);

    // The file a write to `path` lands on once symbolic links are followed;
    // `path` itself when it is no link (or does not exist).
    static std::string WriteTarget(const std::string& path);

    // Opens a new, empty file beside `target` under a name no one else uses
    // ("name.PID.N.tmp", with a leading dot when `hidden`); created with
    // O_EXCL, so a link planted at a likely name is never followed. -1 with
    // errno set when it cannot.
    static int CreateTemporary(const std::string& target, std::string& tempPath,
                               bool hidden = false);

    // Makes renames and new names in the folder holding `path` durable.
    static bool SyncFolder(const std::string& path);
};

}  // namespace ondrix
