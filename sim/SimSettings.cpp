/*
 * Parses the simulator's configuration: Set turns one key and value into a checked change of
 * SimSettings, and LoadIni feeds Set each key=value line that lies inside a [Simulator] section of
 * an INI file. Keys match without regard to case, and a value must be a whole integer in decimal
 * or 0x hexadecimal. A value outside its key's range is refused with nothing changed. LoadIni
 * reports each refused line on stderr with its file and line number and carries on.
 */
#include "SimSettings.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>

namespace ondrix::sim {

namespace {

// Lengths are compared first, then characters folded through tolower; the cast to unsigned char
// matters because tolower on a negative char is undefined.
bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Decimal, or hexadecimal with 0x; the whole text must be the number.
bool ParseInt(std::string_view text, int64_t& out) {
    text = Trim(text);
    bool negative = false;
    // Only one sign is taken off here; from_chars into an unsigned value takes no sign, so "+-5"
    // fails.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only when a digit can follow: "0x" alone stays decimal, and from_chars
    // then stops at 'x', so it fails the whole-text check.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // Magnitudes above INT64_MAX are refused, so INT64_MIN cannot be written; "-0x10" gives -16.
    if (value > static_cast<uint64_t>(INT64_MAX)) return false;
    out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

bool InRange(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}
bool ValidMode(int64_t v) {
    // The range check comes before the cast so the int conversion cannot truncate; modes 9-15 pass
    // it but have no layout and are refused.
    return InRange(v, 0, 24) && SimModeLayout(static_cast<int>(v)).Valid();
}

}  // namespace

// The value is parsed before the key is looked at, so text that is not a number fails for every
// key; a field is written only after its own check passes.
bool SimSettings::Set(std::string_view key, std::string_view value) {
    int64_t v = 0;
    if (!ParseInt(value, v)) return false;
    key = Trim(key);
    SimParams& p = params;
    if (SameKey(key, "Mode")) {
        if (!ValidMode(v)) return false;
        p.mode = static_cast<int>(v);
    } else if (SameKey(key, "Battery")) {
        if (!InRange(v, 0, 1)) return false;
        p.battery = v != 0;
    } else if (SameKey(key, "CMS")) {
        if (!InRange(v, 0, 1)) return false;
        p.cms = v != 0;
    } else if (SameKey(key, "Seed")) {
        // Seed takes any number; a negative one wraps to unsigned, so -1 becomes 2^64-1.
        p.seed = static_cast<uint64_t>(v);
    } else if (SameKey(key, "TriggerBits")) {
        if (!InRange(v, 0, 0xFFFF)) return false;
        p.triggerBits = static_cast<uint32_t>(v);
    } else if (SameKey(key, "TriggerPeriodMs")) {
        if (!InRange(v, 1, 3600000)) return false;
        p.triggerPeriodMs = v;
    } else if (SameKey(key, "TriggerWidthMs")) {
        if (!InRange(v, 0, 3600000)) return false;
        p.triggerWidthMs = v;
    } else if (SameKey(key, "GateBits")) {
        if (!InRange(v, 0, 0xFFFF)) return false;
        p.gateBits = static_cast<uint32_t>(v);
    } else if (SameKey(key, "GatePeriodMs")) {
        if (!InRange(v, 1, 3600000)) return false;
        p.gatePeriodMs = v;
    } else if (SameKey(key, "Stall")) {
        if (!InRange(v, 0, 1)) return false;
        stall = v != 0;
    } else if (SameKey(key, "StallAtFrame")) {
        // For the frame keys, -1 means never; anything lower is refused, and there is no upper
        // bound.
        if (v < -1) return false;
        stallAtFrame = v;
    } else if (SameKey(key, "SyncErrorAtFrame")) {
        if (v < -1) return false;
        p.syncErrorAtFrame = v;
    } else if (SameKey(key, "ModeChangeAtFrame")) {
        if (v < -1) return false;
        p.modeChangeAtFrame = v;
    } else if (SameKey(key, "ModeChangeTo")) {
        if (!ValidMode(v)) return false;
        p.modeChangeTo = static_cast<int>(v);
    } else if (SameKey(key, "PointerLagWords")) {
        if (!InRange(v, 0, 0x400000)) return false;
        pointerLagWords = v;
    } else {
        return false;
    }
    return true;
}

bool SimSettings::LoadIni(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    // Lines before the first header belong to no section and are skipped.
    bool inSection = false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[') {
            const size_t close = text.find(']');
            // A header with no ']' or with another name ends the section, so its lines are skipped
            // until the next [Simulator]; the name is trimmed, so "[ simulator ]" matches.
            inSection = close != std::string_view::npos &&
                        SameKey(Trim(text.substr(1, close - 1)), "Simulator");
            continue;
        }
        if (!inSection) continue;
        const size_t eq = text.find('=');
        // The line is split at the first '='; Set trims the key and ParseInt trims the value.
        if (eq == std::string_view::npos || !Set(text.substr(0, eq), text.substr(eq + 1))) {
            std::fprintf(stderr, "Labview_DLL (simulator): %s:%d: ignored \"%.*s\"\n", path.c_str(),
                         number, static_cast<int>(text.size()), text.data());
        }
    }
    // True even when every line was refused; only a file that cannot be opened gives false.
    return true;
}

}  // namespace ondrix::sim
