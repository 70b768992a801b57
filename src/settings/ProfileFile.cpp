/*
 * Reads and rewrites one configuration file through ProfileText. Every keyed read loads the whole
 * file into a fresh ProfileText and asks it. Every keyed write reads the file, edits the text in
 * memory and stores all of it again. Store hands the serialised text to FileReplacer::Replace.
 * Each write chain stops at the first step that fails, so a file that could not be read is not
 * rewritten with fewer keys. Nothing is kept between calls but the path.
 */
#include "settings/ProfileFile.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/FileReplacer.h"

namespace ondrix {

// Read's result is dropped here, so an unreadable file yields an empty text just like a missing
// one; the write methods call Read directly to tell the two apart.
ProfileText ProfileFile::Load() const {
    ProfileText text;
    Read(text);
    return text;
}

bool ProfileFile::Read(ProfileText& text) const {
    // Binary mode keeps the CR bytes of CRLF files; ProfileText strips them itself.
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        // The error_code form of exists does not throw; an error while checking counts as a
        // failure too, so only a file known to be absent reads as empty.
        std::error_code error;
        // A missing file is an empty one; any other failure must not lead
        // to a rewrite that drops the keys we could not read.
        return !std::filesystem::exists(path_, error) && !error;
    }
    try {
        const std::string data((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // bad() is checked after the copy because the iterator simply stops at a read error, which
        // would leave only part of the file in data.
        if (in.bad()) return false;
        text = ProfileText(data);
        return true;
    } catch (const std::exception&) {
        // A folder where the file should be, or a read error.
        return false;
    }
}

bool ProfileFile::Store(const ProfileText& text) const {
    return FileReplacer::Replace(path_, text.Serialise());
}

int ProfileFile::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
    return Load().ReadInt(section, key, defaultValue);
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize) const {
    return Load().ReadString(section, key, defaultValue, bufferSize);
}

bool ProfileFile::ReadStruct(std::string_view section, std::string_view key, void* data,
                             std::size_t size) const {
    return Load().ReadStruct(section, key, data, size);
}

std::vector<std::string> ProfileFile::ReadSection(std::string_view section) const {
    return Load().ReadSection(section);
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    ProfileText text;
    // The && chain edits the text only after a successful read, and calls Store only after the
    // text accepted the value, so a refused name never touches the disk.
    return Read(text) && text.WriteString(section, key, value) && Store(text);
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int value) {
    ProfileText text;
    return Read(text) && text.WriteInt(section, key, value) && Store(text);
}

bool ProfileFile::WriteStruct(std::string_view section, std::string_view key, const void* data,
                              std::size_t size) {
    ProfileText text;
    return Read(text) && text.WriteStruct(section, key, data, size) && Store(text);
}

}  // namespace ondrix
