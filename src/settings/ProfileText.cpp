/*
 * Holds a configuration file as its raw lines plus a parallel vector of parsed Line records. A
 * write can therefore change or add one line and serialise all other lines as they were, apart
 * from their line ends. Every change goes through SetLine or InsertLine, which keep lines_ and
 * parsed_ the same length and index for index. Look-ups compare trimmed, lower-cased names:
 * FindSection takes the first matching header, and FindEntry scans from it to the next header.
 * Reads hand values to ProfileValue for conversion. Writes first refuse names and values that
 * would change the line structure.
 */
#include "settings/ProfileText.h"

#include <string>

#include "settings/ProfileValue.h"

namespace ondrix {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) {
    // '\n' is not among the blanks because lines are split on it before anything is trimmed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // Only ASCII letters are folded; all other bytes, those of multibyte characters included,
        // are compared as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

bool HasLineBreak(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the set; a plain literal would end at it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != kNone;
}

}  // namespace

ProfileText::ProfileText(std::string_view text) {
    std::size_t start = 0;
    // A final '\n' ends the loop without adding an empty line: "a\nb\n" and "a\nb" both give the
    // lines "a" and "b", and empty text gives none.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == kNone) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Only one CR just before the LF is removed, so CRLF files come back out of Serialise with
        // LF ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        InsertLine(lines_.size(), std::string(line));
        start = end + 1;
    }
}

std::string ProfileText::Serialise() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        // Every line gets a '\n', the last one included, so a file read without a final newline
        // gains one when it is rewritten.
        text += '\n';
    }
    return text;
}

ProfileText::Line ProfileText::Classify(std::string_view raw) {
    Line line;
    const std::string_view text = Trim(raw);
    // Blank lines and lines whose first non-blank is ';' or '#' stay Other with an empty name, so
    // they are never matched.
    if (text.empty() || text.front() == ';' || text.front() == '#') return line;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        // A '[' without a ']' is Other: it neither opens a section nor ends the one before it.
        if (close == kNone) return line;
        line.kind = Line::Section;
        // Text after ']' is ignored, so "[Main] x" names the section Main.
        line.name = Trim(text.substr(1, close - 1));
    } else {
        line.kind = Line::Entry;
        const std::size_t eq = text.find('=');
        if (eq == kNone) {
            // A line without '=' is an entry with no value. ReadSection lists it, but FindEntry
            // never finds it because it requires hasValue.
            line.name = text;
        } else {
            line.name = Trim(text.substr(0, eq));
            // Only the first '=' splits the line, so "a=b=c" has the key a and the value "b=c".
            line.value = Trim(text.substr(eq + 1));
            line.hasValue = true;
        }
    }
    line.lowered = Lowered(line.name);
    return line;
}

void ProfileText::SetLine(std::size_t index, std::string text) {
    // Classify reads text before the move below empties it.
    parsed_[index] = Classify(text);
    lines_[index] = std::move(text);
}

void ProfileText::InsertLine(std::size_t index, std::string text) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    // Both vectors get the new element at the same index, which keeps parsed_[i] describing
    // lines_[i].
    parsed_.insert(parsed_.begin() + at, Classify(text));
    lines_.insert(lines_.begin() + at, std::move(text));
}

std::size_t ProfileText::FindSection(std::string_view section) const {
    // The request is trimmed and lowered like the stored names, so " Colors " finds [colors].
    const std::string wanted = Lowered(Trim(section));
    for (std::size_t i = 0; i < parsed_.size(); ++i) {
        if (parsed_[i].kind == Line::Section && parsed_[i].lowered == wanted) return i;
    }
    return kNone;
}

std::size_t ProfileText::FindEntry(std::size_t header, const std::string& loweredKey) const {
    // The scan stops at the next header, so a key from a later section is never taken, and a
    // repeated section after the first is never searched.
    for (std::size_t i = header + 1; i < parsed_.size(); ++i) {
        const Line& line = parsed_[i];
        if (line.kind == Line::Section) break;
        if (line.kind == Line::Entry && line.hasValue && line.lowered == loweredKey) return i;
    }
    return kNone;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == kNone) return std::nullopt;
    const std::size_t entry = FindEntry(header, Lowered(Trim(key)));
    if (entry == kNone) return std::nullopt;
    return parsed_[entry].value;
}

int ProfileText::ReadInt(std::string_view section, std::string_view key, int defaultValue) const {
    const auto value = Find(section, key);
    // An empty value counts as missing, so "Key=" reads as the default and not as 0.
    if (!value || value->empty()) return defaultValue;
    return ProfileValue::ParseInt(*value);
}

std::string ProfileText::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferSize) const {
    const auto value = Find(section, key);
    // A found value and the default are both cut to bufferSize - 1 characters.
    return ProfileValue::Cut(value ? std::string_view(*value) : defaultValue, bufferSize);
}

bool ProfileText::ReadStruct(std::string_view section, std::string_view key, void* data,
                             std::size_t size) const {
    const auto value = Find(section, key);
    // A missing key returns false before DecodeStruct runs, so data is left as it was.
    return value && ProfileValue::DecodeStruct(*value, data, size);
}

std::vector<std::string> ProfileText::ReadSection(std::string_view section) const {
    std::vector<std::string> entries;
    const std::size_t header = FindSection(section);
    if (header == kNone) return entries;
    for (std::size_t i = header + 1; i < parsed_.size(); ++i) {
        const Line& line = parsed_[i];
        if (line.kind == Line::Section) break;
        if (line.kind != Line::Entry) continue;
        // Entries are rebuilt from their parsed parts, so blanks around '=' disappear: " a = b "
        // is listed as "a=b", keeping the key's spelling.
        entries.push_back(line.hasValue ? line.name + "=" + line.value : line.name);
    }
    return entries;
}

bool ProfileText::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    if (sectionName.empty() || HasLineBreak(sectionName) || sectionName.find(']') != kNone) {
        return false;
    }
    if (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != kNone ||
        keyName.front() == '[' || keyName.front() == ';' || keyName.front() == '#') {
        return false;
    }
    if (HasLineBreak(value)) return false;

    const std::size_t header = FindSection(sectionName);
    if (header == kNone) {
        // A missing section is appended at the end. A blank line goes before it unless the text is
        // empty or already ends with a blank line.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) InsertLine(lines_.size(), "");
        InsertLine(lines_.size(), "[" + std::string(sectionName) + "]");
        InsertLine(lines_.size(), std::string(keyName) + "=" + std::string(value));
        return true;
    }
    const std::size_t entry = FindEntry(header, Lowered(keyName));
    if (entry != kNone) {
        // Keep the key as the file spells it.
        SetLine(entry, parsed_[entry].name + "=" + std::string(value));
        return true;
    }
    // insertAt starts just after the header and moves past each entry up to the next header. With
    // the header at 3, entries at 4 and 5, a blank at 6 and the next header at 7, the key goes in
    // at 6, above any trailing blank or comment lines.
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < parsed_.size() && parsed_[i].kind != Line::Section; ++i) {
        if (parsed_[i].kind == Line::Entry) insertAt = i + 1;
    }
    InsertLine(insertAt, std::string(keyName) + "=" + std::string(value));
    return true;
}

bool ProfileText::WriteInt(std::string_view section, std::string_view key, int value) {
    // to_string writes plain decimal with a leading '-', which ProfileValue::ParseInt reads back.
    return WriteString(section, key, std::to_string(value));
}

bool ProfileText::WriteStruct(std::string_view section, std::string_view key, const void* data,
                              std::size_t size) {
    // The hex text never holds a line break, so only the section or key name can make this fail.
    return WriteString(section, key, ProfileValue::EncodeStruct(data, size));
}

}  // namespace ondrix
