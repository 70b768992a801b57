#include "settings/ProfileText.h"

#include <string>

#include "settings/ProfileValue.h"

namespace ondrix {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != kNone;
}

}  // namespace

struct ProfileText::Line {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;   // section name, or key of an entry
    std::string_view value;  // entry value
    bool hasValue = false;   // the entry has an '='
};

ProfileText::ProfileText(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == kNone) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        start = end + 1;
    }
}

std::string ProfileText::Serialise() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

ProfileText::Line ProfileText::Classify(std::string_view raw) {
    Line line;
    const std::string_view text = Trim(raw);
    if (text.empty() || text.front() == ';' || text.front() == '#') return line;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == kNone) return line;
        line.kind = Line::Section;
        line.name = Trim(text.substr(1, close - 1));
        return line;
    }
    line.kind = Line::Entry;
    const std::size_t eq = text.find('=');
    if (eq == kNone) {
        line.name = text;
        return line;
    }
    line.name = Trim(text.substr(0, eq));
    line.value = Trim(text.substr(eq + 1));
    line.hasValue = true;
    return line;
}

std::size_t ProfileText::FindSection(std::string_view section) const {
    const std::string_view wanted = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line line = Classify(lines_[i]);
        if (line.kind == Line::Section && SameName(line.name, wanted)) return i;
    }
    return kNone;
}

std::optional<std::string> ProfileText::Find(std::string_view section,
                                             std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == kNone) return std::nullopt;
    const std::string_view wanted = Trim(key);
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const Line line = Classify(lines_[i]);
        if (line.kind == Line::Section) break;
        if (line.kind == Line::Entry && line.hasValue && SameName(line.name, wanted)) {
            return std::string(line.value);
        }
    }
    return std::nullopt;
}

int ProfileText::ReadInt(std::string_view section, std::string_view key,
                         int defaultValue) const {
    const auto value = Find(section, key);
    if (!value || value->empty()) return defaultValue;
    return ProfileValue::ParseInt(*value);
}

std::string ProfileText::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    std::size_t bufferSize) const {
    const auto value = Find(section, key);
    return ProfileValue::Cut(value ? std::string_view(*value) : defaultValue, bufferSize);
}

bool ProfileText::ReadStruct(std::string_view section, std::string_view key, void* data,
                             std::size_t size) const {
    const auto value = Find(section, key);
    return value && ProfileValue::DecodeStruct(*value, data, size);
}

std::vector<std::string> ProfileText::ReadSection(std::string_view section) const {
    std::vector<std::string> entries;
    const std::size_t header = FindSection(section);
    if (header == kNone) return entries;
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const Line line = Classify(lines_[i]);
        if (line.kind == Line::Section) break;
        if (line.kind != Line::Entry) continue;
        std::string entry(line.name);
        if (line.hasValue) {
            entry += '=';
            entry += line.value;
        }
        entries.push_back(std::move(entry));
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
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(sectionName) + "]");
        lines_.push_back(std::string(keyName) + "=" + std::string(value));
        return true;
    }
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const Line line = Classify(lines_[i]);
        if (line.kind == Line::Section) break;
        if (line.kind != Line::Entry) continue;
        if (line.hasValue && SameName(line.name, keyName)) {
            // Keep the key as the file spells it.
            lines_[i] = std::string(line.name) + "=" + std::string(value);
            return true;
        }
        insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(keyName) + "=" + std::string(value));
    return true;
}

bool ProfileText::WriteInt(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool ProfileText::WriteStruct(std::string_view section, std::string_view key, const void* data,
                              std::size_t size) {
    return WriteString(section, key, ProfileValue::EncodeStruct(data, size));
}

}  // namespace ondrix
