#include "recording/RememberedList.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "recording/RecordingDescription.h"
#include "settings/ProfileFile.h"
#include "settings/ProfileText.h"
#include "settings/ProfileValue.h"

namespace ondrix {

namespace {

// Long lists write an `Order` longer than a text value's usual 255
// characters; reading it whole keeps their order.
constexpr std::size_t kOrderBuffer = 1 << 20;

// The ids of an `Order` value, as long as they can be read.
std::vector<int> ParseOrder(std::string_view text) {
    std::vector<int> ids;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view token = text.substr(0, comma);
        if (token.find_first_of("0123456789") == std::string_view::npos) {
            break;
        }
        ids.push_back(ProfileValue::ParseInt(token));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return ids;
}

// Each id 1 ... count exactly once; a hand-edited order that repeats or
// invents ids would show entries twice or entries that do not exist.
bool IsPermutation(const std::vector<int>& ids, int count) {
    if (static_cast<int>(ids.size()) != count) {
        return false;
    }
    std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
    for (int id : ids) {
        if (id < 1 || id > count || seen[static_cast<size_t>(id)]) {
            return false;
        }
        seen[static_cast<size_t>(id)] = true;
    }
    return true;
}

}  // namespace

RememberedList::RememberedList(std::string sectionName, std::string prefix, bool writesAtOnce)
    : section(std::move(sectionName)),
      keyPrefix(std::move(prefix)),
      writesNewAtOnce(writesAtOnce) {}

RememberedList RememberedList::Patients() {
    return RememberedList("Patients", "pat", false);
}

RememberedList RememberedList::InvCodes() {
    return RememberedList("InvCodes", "inv", true);
}

RememberedList RememberedList::Researchers() {
    return RememberedList("Researchers", "res", true);
}

RememberedList RememberedList::Equipment() {
    return RememberedList("Equipment", "equ", true);
}

std::string RememberedList::EntryKey(int id) const {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", id);
    return keyPrefix + number;
}

void RememberedList::Load(const ProfileText& config) {
    // Each entry has a key of its own in the section, so a hand-edited count
    // beyond the section's keys names entries that are not there (and a huge
    // one would make the list too large to hold).
    const int keys = static_cast<int>(config.ReadSection(section).size());
    numberOf = std::clamp(config.ReadInt(section, "NumberOf", 0), 0, keys);
    std::vector<int> ids = ParseOrder(config.ReadString(section, "Order", "", kOrderBuffer));
    if (!IsPermutation(ids, numberOf)) {
        ids.resize(static_cast<size_t>(numberOf));
        for (int i = 0; i < numberOf; ++i) {
            ids[static_cast<size_t>(i)] = i + 1;
        }
    }
    items.clear();
    for (int id : ids) {
        items.push_back({id, config.ReadString(section, EntryKey(id), "")});
    }
}

std::string RememberedList::Order() const {
    std::string order;
    for (const Item& item : items) {
        order += std::to_string(item.id) + ",";
    }
    return order;
}

void RememberedList::Choose(std::size_t index) {
    if (index >= items.size()) {
        return;
    }
    std::rotate(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(index),
                items.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

RememberedList::CommitResult RememberedList::Commit(std::string_view text, ProfileFile& config) {
    if (!RecordingDescription::PassesTextRule(text)) {
        return CommitResult::Refused;
    }
    if (RecordingDescription::IsBlank(text)) {
        return CommitResult::Ignored;
    }
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const Item& item) { return item.text == text; });
    if (found != items.end()) {
        Choose(static_cast<std::size_t>(found - items.begin()));
        return CommitResult::Moved;
    }
    ++numberOf;
    items.insert(items.begin(), Item{numberOf, std::string(text)});
    if (writesNewAtOnce) {
        ProfileText file;
        if (config.Read(file) && file.WriteString(section, EntryKey(numberOf), text) &&
            file.WriteInt(section, "NumberOf", numberOf)) {
            config.Store(file);
        }
    }
    return CommitResult::Added;
}

bool RememberedList::SaveOrder(ProfileFile& config) const {
    if (items.empty()) {
        return true;
    }
    ProfileText file;
    return config.Read(file) && file.WriteInt(section, "NumberOf", numberOf) &&
           file.WriteString(section, "Order", Order()) && config.Store(file);
}

}  // namespace ondrix
