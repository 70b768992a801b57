/*
 * Keeps a patient's details in the profile's "Patients" section under keys made of the entry key
 * plus a suffix. Read fetches each key with a default, and Write loads the whole profile text,
 * sets all six keys and stores it once.
 */
#include "recording/PatientDetails.h"

#include "settings/ProfileFile.h"
#include "settings/ProfileText.h"

namespace ondrix {

namespace {

constexpr std::string_view kSection = "Patients";

// The suffix is appended with no separator, so "pat001" and "Sex" give "pat001Sex".
std::string Key(std::string_view entryKey, std::string_view suffix) {
    return std::string(entryKey) + std::string(suffix);
}

}  // namespace

// A missing key gives the struct's own "none" defaults: sex and month -1, year and day 0, an empty
// name.
PatientDetails PatientDetails::Read(const ProfileText& config, std::string_view entryKey) {
    PatientDetails details;
    details.sex = config.ReadInt(kSection, Key(entryKey, "Sex"), -1);
    details.year = config.ReadInt(kSection, Key(entryKey, "Year"), 0);
    details.month = config.ReadInt(kSection, Key(entryKey, "Month"), -1);
    details.day = config.ReadInt(kSection, Key(entryKey, "Day"), 0);
    details.name = config.ReadString(kSection, Key(entryKey, "Name"), "");
    return details;
}

bool PatientDetails::Write(ProfileFile& config, std::string_view entryKey,
                           std::string_view code) const {
    // One rewrite for all six keys; a file that cannot be read is not rewritten.
    ProfileText text;
    if (!config.Read(text)) {
        return false;
    }
    // The && chain stops at the first failed write, so the later keys are not set and nothing is
    // stored.
    const bool written = text.WriteString(kSection, entryKey, code) &&
                         text.WriteInt(kSection, Key(entryKey, "Sex"), sex) &&
                         text.WriteInt(kSection, Key(entryKey, "Year"), year) &&
                         text.WriteInt(kSection, Key(entryKey, "Month"), month) &&
                         text.WriteInt(kSection, Key(entryKey, "Day"), day) &&
                         text.WriteString(kSection, Key(entryKey, "Name"), name);
    return written && config.Store(text);
}

}  // namespace ondrix
