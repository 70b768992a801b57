#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrix {

// The lines of one configuration file in memory. Sections and keys are found
// regardless of letter case; a write replaces one key and leaves every other
// line (comments and blank lines included) where it was.
class ProfileText {
  public:
    static constexpr std::size_t kTextBuffer = 256;

    ProfileText() = default;
    // Accepts LF and CRLF line ends.
    explicit ProfileText(std::string_view text);

    // LF line ends, one after every line.
    std::string Serialise() const;

    // The value of the first matching key of the first matching section,
    // without the blanks around it; nothing when either is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Missing or empty value: the default.
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue,
                           std::size_t bufferSize = kTextBuffer) const;
    bool ReadStruct(std::string_view section, std::string_view key, void* data,
                    std::size_t size) const;
    // Every entry of the section as "key=value" (or the bare line when it has
    // no '='), in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;

    // False, with nothing changed, when a name or the value would break the
    // line structure (a line break, a NUL, '=' in a key, ']' in a section).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool WriteStruct(std::string_view section, std::string_view key, const void* data,
                     std::size_t size);

  private:
    // What a line is, worked out once when the line is read or written.
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        std::string name;       // section name or key, as the file spells it
        std::string lowered;    // the same in lower case, for look-ups
        std::string value;      // entry value without surrounding blanks
        bool hasValue = false;  // the entry has an '='
    };
    static Line Classify(std::string_view text);
    void SetLine(std::size_t index, std::string text);
    void InsertLine(std::size_t index, std::string text);
    // Index of the header line of the section, or npos.
    std::size_t FindSection(std::string_view section) const;
    // Index of the entry line of the key in the section, or npos.
    std::size_t FindEntry(std::size_t header, const std::string& loweredKey) const;

    std::vector<std::string> lines_;
    std::vector<Line> parsed_;
};

}  // namespace ondrix
