#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrix {

class ProfileText;

// What a load changed in a hand-edited configuration, one short line each:
// "Section Key=value read: why; using value used".
using LoadNotices = std::vector<std::string>;

// An integer key as written, for loads that hold it to what the program can
// use.
struct KeyNumber {
    bool present = false;           // the key is there with a value
    std::string text;               // the value as written
    std::optional<int64_t> number;  // nothing when the text starts with no number

    // The number, the default when the key is missing, nothing when the
    // text holds no number.
    std::optional<int64_t> ValueOr(int64_t defaultValue) const {
        return present ? number : std::optional<int64_t>(defaultValue);
    }
};

// Blanks, a sign and decimal digits, as the platform's read takes them, but
// without wrapping: a value past the 32-bit range stays out of every range.
KeyNumber ReadKeyNumber(const ProfileText& file, std::string_view section, std::string_view key);

void AddLoadNotice(LoadNotices* notices, std::string_view section, std::string_view key,
                   std::string_view text, std::string_view why, int64_t used,
                   std::string_view unit = {});

// "outside low ... high"
std::string OutsideText(int64_t low, int64_t high);

enum class OutOfRange { Clamp, UseDefault };

// An integer held to low ... high: a missing key gives the default quietly,
// text without a number the default, a number outside the range the nearer
// end or the default; each change is noted.
int32_t ReadHeldInt(const ProfileText& file, std::string_view section, std::string_view key,
                    int32_t defaultValue, int32_t low, int32_t high, OutOfRange rule,
                    LoadNotices* notices, std::string_view unit = {});

// A box: 0 or 1. Any other number counts as ticked; text without a number
// gives the default. Each change is noted.
int32_t ReadBox(const ProfileText& file, std::string_view section, std::string_view key,
                int32_t defaultValue, LoadNotices* notices);

}  // namespace ondrix
