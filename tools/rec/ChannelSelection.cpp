/*
 * Turns the operator's channel names and ranges into a channel state map. Position maps one name
 * to a slot: module letter A to H times 32 plus electrode, or 256 plus the number after EXG or
 * EXT. Parse splits the list at commas, resolves both ends of each item through Position, and
 * switches on every slot in between.
 */
#include "rec/ChannelSelection.h"

#include <cctype>
#include <charconv>

namespace ondrix {

namespace {

constexpr int kElectrodes = 32;
constexpr int kModules = 8;
constexpr int kExtraBase = 256;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// from_chars with an end check rejects empty text and trailing characters; "01" reads as 1, and a
// sign passes here but fails the callers' range checks.
std::optional<int> Number(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is upper-cased, so prefix must be given in capitals.
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<int> ChannelSelection::Position(std::string_view name) {
    name = Trim(name);
    if (StartsWithNoCase(name, "EXG") || StartsWithNoCase(name, "EXT")) {
        const auto k = Number(name.substr(3));
        if (!k || *k < 1 || *k > kChannelPositions - kExtraBase) return std::nullopt;
        // EXG1 is position 256, and EXG3 is 256 + 3 − 1 = 258.
        return kExtraBase + *k - 1;
    }
    if (name.empty()) return std::nullopt;
    const int module = std::toupper(static_cast<unsigned char>(name.front())) - 'A';
    if (module < 0 || module >= kModules) return std::nullopt;
    const auto e = Number(name.substr(1));
    if (!e || *e < 1 || *e > kElectrodes) return std::nullopt;
    // c05 gives module 2 and electrode 5, so 2 × 32 + 5 − 1 = 68.
    return module * kElectrodes + *e - 1;
}

std::optional<ChannelStateMap> ChannelSelection::Parse(std::string_view list, std::string& error) {
    ChannelStateMap map{};
    bool any = false;
    while (true) {
        const size_t comma = list.find(',');
        // Empty items are skipped, so "A1,,A2," parses; with no comma left, substr takes the rest.
        const std::string_view item = Trim(list.substr(0, comma));
        if (!item.empty()) {
            // Splitting at the first dash makes "A1-A2-A3" fail, since "A2-A3" is not a name;
            // spaces around a dash are trimmed by Position.
            const size_t dash = item.find('-');
            const std::string_view firstName = item.substr(0, dash);
            const std::string_view lastName =
                dash == std::string_view::npos ? firstName : item.substr(dash + 1);
            const auto first = Position(firstName);
            const auto last = Position(lastName);
            if (!first || !last) {
                error = "unknown channel name in \"" + std::string(item) + "\"";
                return std::nullopt;
            }
            if (*last < *first) {
                error = "channel range \"" + std::string(item) + "\" runs backwards";
                return std::nullopt;
            }
            // Positions run on across modules, so "A30-B2" sets positions 29 to 33; overlapping
            // items set the same cells again.
            for (int p = *first; p <= *last; ++p) map[static_cast<size_t>(p)] = kChannelOnNoData;
            any = true;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    if (!any) {
        error = "the channel list names no channel";
        return std::nullopt;
    }
    return map;
}

}  // namespace ondrix
