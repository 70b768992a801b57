#include "bdf/AnnotationDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "bdf/AnnotationText.h"
#include "bdf/DecimalRounding.h"
#include "platform/DecimalText.h"

namespace ondrix {

namespace {

constexpr std::size_t kTokenLength = 12;

bool IsSpace(char c) {
    return c == ' ';
}

// One field of the area: its bytes up to (not including) the next byte below
// 0x20, and the position of that byte (kAnnotationBytes when there is none).
struct Field {
    std::string_view text;
    std::size_t end = kAnnotationBytes;
};

Field FieldAt(std::string_view area, std::size_t start) {
    Field field;
    if (start >= area.size()) {
        field.end = area.size();
        return field;
    }
    std::size_t end = start;
    while (end < area.size() && static_cast<unsigned char>(area[end]) >= 0x20) ++end;
    field.text = area.substr(start, end - start);
    field.end = end;
    return field;
}

// First blank-delimited token, cut to the length the fields can hold.
std::string FirstToken(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin])) ++begin;
    std::size_t end = begin;
    while (end < text.size() && !IsSpace(text[end]) && end - begin < kTokenLength) ++end;
    return std::string(text.substr(begin, end - begin));
}

// A decimal number at the start of `text` (leading blanks and a sign allowed),
// read the same way whatever the process locale is.
bool ReadDecimal(std::string_view text, double& value) {
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    const std::optional<double> parsed = DecimalText::ReadLeading(text.substr(pos));
    if (!parsed) return false;
    value = *parsed;
    return true;
}

// Cursor over a field for the "0x%04X set%04X clr%04X" style patterns.
class PatternReader {
  public:
    explicit PatternReader(std::string_view text) : rest(text) {}

    bool Literal(std::string_view word) {
        if (rest.substr(0, word.size()) != word) return false;
        rest.remove_prefix(word.size());
        return true;
    }

    void SkipBlanks() {
        while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    }

    // One to four hexadecimal digits.
    bool Hex4(uint32_t& value) {
        uint32_t parsed = 0;
        std::size_t digits = 0;
        while (digits < 4 && digits < rest.size()) {
            const int digit = HexDigit(rest[digits]);
            if (digit < 0) break;
            parsed = parsed * 16 + static_cast<uint32_t>(digit);
            ++digits;
        }
        if (digits == 0) return false;
        rest.remove_prefix(digits);
        value = parsed;
        return true;
    }

  private:
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    std::string_view rest;
};

// Reads as much of "0x%04X set%04X clr%04X" as matches, field by field.
void ReadWordAndEdges(std::string_view text, AnnotationFields& fields) {
    PatternReader reader(text);
    if (!reader.Literal("0x") || !reader.Hex4(fields.status)) return;
    reader.SkipBlanks();
    if (!reader.Literal("set") || !reader.Hex4(fields.set)) return;
    reader.SkipBlanks();
    if (!reader.Literal("clr")) return;
    reader.Hex4(fields.clr);
}

}  // namespace

AnnotationFields DecodeAnnotation(const uint8_t* area192) {
    AnnotationFields fields;
    const std::string_view area(reinterpret_cast<const char*>(area192), kAnnotationBytes);

    const Field onsetField = FieldAt(area, 0);
    fields.onset = FirstToken(onsetField.text);

    const Field kindField = FieldAt(area, onsetField.end + 1);
    fields.kind = FirstToken(kindField.text);
    const std::string_view kind = fields.kind;

    if (kind.starts_with("cnt")) {
        const std::size_t space = kindField.text.find(' ');
        double number = 0;
        if (space != std::string_view::npos &&
            ReadDecimal(kindField.text.substr(space + 1), number))
            fields.number = number;
    }

    // Skip the separator and any blanks to the field after the kind: the
    // status word of NEW and cnt, the second onset of Trg.
    std::size_t next = kindField.end;
    while (next < area.size() && static_cast<unsigned char>(area[next]) <= 0x20) ++next;
    const Field statusField = FieldAt(area, next);

    if (kind.starts_with("NEW")) {
        ReadWordAndEdges(statusField.text, fields);
    } else {
        PatternReader reader(statusField.text);
        if (reader.Literal("0x")) reader.Hex4(fields.status);
    }

    if (kind.starts_with("Trg") && !statusField.text.empty()) {
        double first = 0;
        double second = 0;
        if (ReadDecimal(onsetField.text, first) && ReadDecimal(statusField.text, second)) {
            const double d = second - first;
            if (d > 0) fields.number = -RoundDecimal(d, 3);
        }
        ReadWordAndEdges(FieldAt(area, statusField.end + 1).text, fields);
    }
    return fields;
}

std::vector<ExtraAnnotation> DecodeExtraAnnotations(const uint8_t* area, std::size_t size) {
    std::vector<ExtraAnnotation> found;
    if (area == nullptr) return found;
    const std::string_view bytes(reinterpret_cast<const char*>(area), size);
    std::size_t at = 0;
    int lists = 0;
    int own = 1;
    // Lists follow each other up to the padding; each ends with a 0 byte.
    while (at < bytes.size() && bytes[at] != '\0') {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) break;
        const std::string_view list = bytes.substr(at, end - at);
        at = end + 1;
        ++lists;
        const std::size_t separator = list.find('\x14');
        if (separator == std::string_view::npos) continue;
        std::string_view rest = list.substr(separator + 1);
        if (lists == 1 && rest.starts_with("Trg")) own = 2;
        if (lists <= own) continue;
        // The onset, without a duration.
        const std::string_view onset = list.substr(0, std::min(separator, list.find('\x15')));
        const std::optional<double> seconds = DecimalText::Read(onset);
        if (!seconds) continue;
        while (!rest.empty()) {
            const std::size_t next = rest.find('\x14');
            const std::string_view text = rest.substr(0, next);
            if (!text.empty()) found.push_back({std::string(onset), *seconds, std::string(text)});
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
        }
    }
    return found;
}

std::string AnnotationHexText(const AnnotationFields& fields) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X %04X %04X", static_cast<unsigned>(fields.status),
                  static_cast<unsigned>(fields.set), static_cast<unsigned>(fields.clr));
    return text;
}

}  // namespace ondrix
