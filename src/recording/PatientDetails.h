#pragma once

#include <string>
#include <string_view>

namespace ondrix {

class ProfileFile;
class ProfileText;

// What is remembered about a patient besides the code, stored beside the
// patient's entry key (pat001Sex, pat001Year, ...).
struct PatientDetails {
    int sex = -1;  // 0 F, 1 M, -1 none
    int year = 0;
    int month = -1;  // 0 ... 11, -1 none
    int day = 0;
    std::string name;

    static PatientDetails Read(const ProfileText& config, std::string_view entryKey);
    // Writes the entry key itself (the code), then Sex, Year, Month, Day, Name.
    bool Write(ProfileFile& config, std::string_view entryKey, std::string_view code) const;
};

}  // namespace ondrix
