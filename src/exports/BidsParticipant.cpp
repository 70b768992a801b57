/*
 * Reads a participant's sex and age out of a BDF header's patient and recording fields, and builds
 * the de-identified patient field. Dates come in two shapes: EDF+ text such as "15-JUN-1990"
 * inside those fields, and the header's own "dd.mm.yy" start date, used only when the recording
 * field yields no valid date. Every parse returns nullopt rather than a guess, so FromHeader
 * leaves sex or age empty when its inputs don't parse.
 */
#include "exports/BidsParticipant.h"

#include <array>
#include <sstream>
#include <vector>

namespace ondrix {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Splits on runs of whitespace, so the space padding of header fields produces no empty words.
std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// At most four digits, so the value stays below 10000 and cannot overflow; signs and spaces are
// rejected.
std::optional<int> Digits(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool Valid(const BdfDate& date) {
    // February allows 29 in every year, so a 29th of February passes whether or not the year is a
    // leap year.
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return date.year >= 1800 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= kDays[date.month - 1];
}

}  // namespace

std::optional<BdfDate> BdfDate::FromEdfPlus(std::string_view text) {
    if (text.size() != 11 || text[2] != '-' || text[6] != '-') return std::nullopt;
    BdfDate date;
    const auto day = Digits(text.substr(0, 2));
    const auto year = Digits(text.substr(7, 4));
    // Month names match only in upper case.
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        if (text.substr(3, 3) == kMonths[m]) date.month = static_cast<int>(m) + 1;
    }
    if (!day || !year) return std::nullopt;
    date.day = *day;
    date.year = *year;
    return Valid(date) ? std::optional(date) : std::nullopt;
}

std::optional<BdfDate> BdfDate::FromStartDate(std::string_view text) {
    if (text.size() < 8 || text[2] != '.' || text[5] != '.') return std::nullopt;
    const auto day = Digits(text.substr(0, 2));
    const auto month = Digits(text.substr(3, 2));
    const auto year = Digits(text.substr(6, 2));
    if (!day || !month || !year) return std::nullopt;
    // Two-digit years pivot at 85: "05.03.24" gives 2024-03-05, while "05.03.90" gives 1990-03-05.
    const BdfDate date{*year >= 85 ? 1900 + *year : 2000 + *year, *month, *day};
    return Valid(date) ? std::optional(date) : std::nullopt;
}

std::optional<int> BdfDate::YearsBetween(const BdfDate& birth, const BdfDate& on) {
    int years = on.year - birth.year;
    // Takes one off when the birthday hasn't come yet that year: a birth on 1990-06-15 and a
    // recording on 2024-03-05 give 34 - 1 = 33. A birth after the recording yields nullopt.
    if (on.month < birth.month || (on.month == birth.month && on.day < birth.day)) --years;
    if (years < 0) return std::nullopt;
    return years;
}

BidsParticipant BidsParticipant::FromHeader(std::string_view patient, std::string_view recording,
                                            std::string_view startDate) {
    BidsParticipant participant;
    const std::vector<std::string> fields = Words(patient);
    // Sex is the second word, kept only as F or M; the birthdate is the third.
    if (fields.size() >= 2 && (fields[1] == "F" || fields[1] == "M")) participant.sex = fields[1];

    const std::vector<std::string> recordingFields = Words(recording);
    std::optional<BdfDate> on;
    if (recordingFields.size() >= 2 && recordingFields[0] == "Startdate") {
        on = BdfDate::FromEdfPlus(recordingFields[1]);
    }
    if (!on) on = BdfDate::FromStartDate(startDate);
    const std::optional<BdfDate> birth =
        fields.size() >= 3 ? BdfDate::FromEdfPlus(fields[2]) : std::nullopt;
    if (birth && on) {
        if (const std::optional<int> years = BdfDate::YearsBetween(*birth, *on)) {
            participant.age = std::to_string(*years);
        }
    }
    return participant;
}

std::string BidsParticipant::DeidentifiedPatient(std::string_view subject) {
    // Keeps the subject as the patient code and marks sex, birthdate and name as X, then pads with
    // spaces or truncates to 80 characters.
    std::string field = std::string(subject) + " X X X";
    field.resize(80, ' ');
    return field;
}

}  // namespace ondrix
