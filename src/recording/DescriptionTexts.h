#pragma once

#include <array>

namespace ondrix {

// Texts of the patient and recording description, shown to the operator
// exactly as written here.
struct DescriptionTexts {
    static constexpr const char* kTitle = "Patient and recording description";
    static constexpr const char* kTextRule =
        "Only US-ASCII printable charecters\nwith codes 32-126 (0x20-7E)\nare allowed";
    static constexpr const char* kPatientCodeMissing = "Patient code must be selected!";
    static constexpr const char* kInvestigationCodeMissing =
        "Investigation code\n (type of experiment) \nmust be selected!";
    // The month list of the birthdate; its fourth entry is spelled this way.
    static constexpr std::array<const char*, 12> kMonthList = {
        "Jan", "Feb", "Mar", "Arp", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

}  // namespace ondrix
