#pragma once

#include <string>
#include <string_view>

#include "platform/FileTime.h"
#include "recording/PatientDetails.h"

namespace ondrix {

class BdfMainHeader;

// The identification a new recording file gets, built from the description
// dialog's fields when it is accepted.
struct RecordingDescription {
    std::string patientText;
    std::string recordingText;
    std::string startDate;  // "dd.MM.yy"
    std::string longDate;   // "dd-MMM-yyyy", month in capitals
    std::string time;       // "hh.mm.ss"
    std::string patientCode;
    std::string investigationCode;

    // The dates are those of the moment the dialog was opened.
    static RecordingDescription Make(const LocalTime& opened, std::string_view patientCode,
                                     const PatientDetails& patient,
                                     std::string_view investigationCode,
                                     std::string_view investigator, std::string_view equipment);

    // Typed texts may hold only characters 0x20 ... 0x7E.
    static bool PassesTextRule(std::string_view text);
    // Empty or spaces only.
    static bool IsBlank(std::string_view text);

    // Code, sex, birthdate and name, each followed by a space.
    static std::string PatientText(std::string_view code, const PatientDetails& patient);
    // "dd-MMM-yyyy" or "X".
    static std::string BirthDate(int day, int month, int year);
    // "Startdate ", the long date, then investigation code, investigator and
    // equipment, each followed by a space.
    static std::string RecordingText(std::string_view longDate, std::string_view investigationCode,
                                     std::string_view investigator, std::string_view equipment);

    static std::string StartDate(const LocalTime& time);
    static std::string LongDate(const LocalTime& time);
    static std::string TimeText(const LocalTime& time);
    // The dialog's "Date and Time" line.
    static std::string DateAndTime(const LocalTime& time);

    // Patient text, recording text and start date into the file's main header.
    void ApplyTo(BdfMainHeader& image) const;
};

}  // namespace ondrix
