/*
 * Builds the identification texts of a BDF main header from the dialog's date, patient and
 * investigation fields. `Make` formats the moment the dialog opened in three ways, then composes
 * the patient and recording lines. `ApplyTo` copies the patient text, recording text and start
 * date into a header image. Free-text subfields pass through `Subfield`, which turns spaces into
 * underscores and a blank text into "X", so the space-separated fields stay apart.
 */
#include "recording/RecordingDescription.h"

#include <algorithm>
#include <cstdio>

#include "bdf/BdfMainHeader.h"

namespace ondrix {

namespace {

constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// A subfield holds no spaces; an empty one is "X".
std::string Subfield(std::string_view text) {
    // A text of only spaces becomes "X"; "ab cd" becomes "ab_cd".
    if (RecordingDescription::IsBlank(text)) {
        return "X";
    }
    std::string field(text);
    std::replace(field.begin(), field.end(), ' ', '_');
    return field;
}

const char* MonthName(int month) {
    return month >= 0 && month < 12 ? kMonths[month] : "???";
}

}  // namespace

bool RecordingDescription::PassesTextRule(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The cast to unsigned char makes bytes above 0x7F fail, where a signed char would be
        // negative.
        return u >= 0x20 && u <= 0x7E;
    });
}

bool RecordingDescription::IsBlank(std::string_view text) {
    // An empty view has no non-space character, so it counts as blank.
    return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string RecordingDescription::BirthDate(int day, int month, int year) {
    // The range check also guards the `kMonths` index. A birthdate outside it becomes "X".
    if (day < 1 || day > 31 || month < 0 || month > 11 || year < 1800) {
        return "X";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%3s-%04d", day, kMonths[month], year);
    return text;
}

std::string RecordingDescription::PatientText(std::string_view code,
                                              const PatientDetails& patient) {
    // Sex 0 gives "F", 1 gives "M", and any other value gives "X".
    const char* sex = patient.sex == 0 ? "F" : patient.sex == 1 ? "M" : "X";
    // The code goes in as given, not through `Subfield`. Code "P01", sex 1 and name "x y" give
    // "P01 M <birthdate> x_y ".
    return std::string(code) + " " + sex + " " +
           BirthDate(patient.day, patient.month, patient.year) + " " + Subfield(patient.name) + " ";
}

std::string RecordingDescription::RecordingText(std::string_view longDate,
                                                std::string_view investigationCode,
                                                std::string_view investigator,
                                                std::string_view equipment) {
    return "Startdate " + std::string(longDate) + " " + Subfield(investigationCode) + " " +
           Subfield(investigator) + " " + Subfield(equipment) + " ";
}

std::string RecordingDescription::StartDate(const LocalTime& time) {
    char text[32];
    // Only the last two digits of the year are kept.
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", time.day, time.month, time.year % 100);
    return text;
}

std::string RecordingDescription::LongDate(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d", time.day, MonthName(time.month - 1),
                  time.year);
    return text;
}

std::string RecordingDescription::TimeText(const LocalTime& time) {
    char text[32];
    // Hour 9, minute 5 and second 3 give "09.05.03".
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", time.hour, time.minute, time.second);
    return text;
}

std::string RecordingDescription::DateAndTime(const LocalTime& time) {
    return LongDate(time) + " " + TimeText(time);
}

RecordingDescription RecordingDescription::Make(
    const LocalTime& opened, std::string_view patientCode, const PatientDetails& patient,
    std::string_view investigationCode, std::string_view investigator, std::string_view equipment) {
    RecordingDescription description;
    // Every date and time field comes from the same `opened` value, so they agree.
    description.startDate = StartDate(opened);
    description.longDate = LongDate(opened);
    description.time = TimeText(opened);
    description.patientCode = std::string(patientCode);
    description.investigationCode = std::string(investigationCode);
    description.patientText = PatientText(patientCode, patient);
    // The recording text reuses the long date just computed. That date is not passed through
    // `Subfield`.
    description.recordingText =
        RecordingText(description.longDate, investigationCode, investigator, equipment);
    return description;
}

void RecordingDescription::ApplyTo(BdfMainHeader& image) const {
    // Only these three header fields change; the rest of the image stays as it was.
    image.SetPatientText(patientText);
    image.SetRecordingText(recordingText);
    image.SetStartDate(startDate);
}

}  // namespace ondrix
