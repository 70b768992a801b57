#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondrix {

// What a participants table may hold of a recording's patient: sex and age
// in whole years at the recording date, read from the EDF+ style patient
// field ("code sex dd-MMM-yyyy name") and the recording field ("Startdate
// dd-MMM-yyyy ...", else the header's dd.MM.yy start date). "n/a" for what
// the fields do not give.
struct BidsParticipant {
    std::string sex = "n/a";  // "F" or "M"
    std::string age = "n/a";  // whole years

    static BidsParticipant FromHeader(std::string_view patient, std::string_view recording,
                                      std::string_view startDate);

    // The patient field of a shared copy: only the subject code, and X for
    // sex, birth date and name; 80 characters, space padded.
    static std::string DeidentifiedPatient(std::string_view subject);
};

// A calendar date as the header fields write it.
struct BdfDate {
    int year = 0;
    int month = 0;  // 1 ... 12
    int day = 0;

    // "dd-MMM-yyyy" with the month's English three letters in capitals.
    static std::optional<BdfDate> FromEdfPlus(std::string_view text);
    // "dd.MM.yy" of the start date field; years 85-99 are 1985-1999.
    static std::optional<BdfDate> FromStartDate(std::string_view text);
    // Whole years from `birth` to `on`; empty when `on` is before `birth`.
    static std::optional<int> YearsBetween(const BdfDate& birth, const BdfDate& on);
};

}  // namespace ondrix
