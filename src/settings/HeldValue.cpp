/*
 * Reads hand-edited integer keys from a ProfileText and holds them to what the program accepts,
 * recording each change as one short notice line. ReadKeyNumber supplies the text as written and
 * its leading number. ReadHeldInt and ReadBox decide from that the value to use and report through
 * AddLoadNotice, which does nothing when no notice list is given.
 */
#include "settings/HeldValue.h"

#include <algorithm>

#include "platform/DecimalText.h"
#include "settings/ProfileText.h"

namespace ondrix {

namespace {

// A value shown in a notice is cut to this many characters.
constexpr std::size_t kShownText = 24;

}  // namespace

KeyNumber ReadKeyNumber(const ProfileText& file, std::string_view section, std::string_view key) {
    KeyNumber read;
    const std::optional<std::string> value = file.Find(section, key);
    // An empty value reads as a missing key, as with the platform's read.
    if (!value || value->empty()) return read;
    read.present = true;
    read.text = *value;
    read.number = DecimalText::ReadLeadingInteger(*value);
    return read;
}

std::string OutsideText(int64_t low, int64_t high) {
    return "outside " + std::to_string(low) + " ... " + std::to_string(high);
}

void AddLoadNotice(LoadNotices* notices, std::string_view section, std::string_view key,
                   std::string_view text, std::string_view why, int64_t used,
                   std::string_view unit) {
    if (notices == nullptr) return;
    // Longer texts are cut to 24 characters and marked, so a 30-character value shows its first 24
    // followed by "...".
    std::string shown(text.substr(0, kShownText));
    if (text.size() > kShownText) shown += "...";
    // Section "Main", key "Modules", text "90", why "outside 0 ... 76" and used 76 give "Main
    // Modules=90: outside 0 ... 76; using 76".
    std::string notice = std::string(section) + " " + std::string(key) + "=" + shown + ": " +
                         std::string(why) + "; using " + std::to_string(used);
    if (!unit.empty()) notice += " " + std::string(unit);
    notices->push_back(std::move(notice));
}

int32_t ReadHeldInt(const ProfileText& file, std::string_view section, std::string_view key,
                    int32_t defaultValue, int32_t low, int32_t high, OutOfRange rule,
                    LoadNotices* notices, std::string_view unit) {
    const KeyNumber read = ReadKeyNumber(file, section, key);
    if (!read.present) return defaultValue;
    if (!read.number) {
        AddLoadNotice(notices, section, key, read.text, "not a number", defaultValue, unit);
        return defaultValue;
    }
    const int64_t value = *read.number;
    // The test runs on the 64-bit number, so a value past the 32-bit range fails it instead of
    // wrapping before the cast.
    if (value >= low && value <= high) return static_cast<int32_t>(value);
    // With 0 ... 76, Clamp turns 90 into 76 and -3 into 0; UseDefault gives defaultValue for both.
    const int32_t used = rule == OutOfRange::Clamp
                             ? static_cast<int32_t>(std::clamp<int64_t>(value, low, high))
                             : defaultValue;
    AddLoadNotice(notices, section, key, read.text, OutsideText(low, high), used, unit);
    return used;
}

int32_t ReadBox(const ProfileText& file, std::string_view section, std::string_view key,
                int32_t defaultValue, LoadNotices* notices) {
    const KeyNumber read = ReadKeyNumber(file, section, key);
    if (!read.present) return defaultValue;
    if (!read.number) {
        AddLoadNotice(notices, section, key, read.text, "not a number", defaultValue);
        return defaultValue;
    }
    if (*read.number == 0 || *read.number == 1) return static_cast<int32_t>(*read.number);
    // Any other number, such as 5 or -1, is taken as ticked: 1 is used whatever the default, and
    // the change is noted.
    AddLoadNotice(notices, section, key, read.text, "not 0 or 1", 1);
    return 1;
}

}  // namespace ondrix
