#pragma once

#include <string>
#include <string_view>

namespace ondrix {

class LabelTable;
class ProfileText;

// Electrode labels from a section of Chan1 ... Chan256 and Tou1 ... Tou8.
class ElectrodeNames {
  public:
    static constexpr const char* kVendorSection = "Labels";
    static constexpr int kMaxChannels = 256;
    static constexpr int kExgInputs = 8;
    // A label keeps at most this many characters.
    static constexpr int kLabelLength = 6;

    // Reads Chan1 ... Chan<channelCount> and Tou1 ... Tou8 into their slots;
    // a missing or empty key leaves its slot empty.
    static void ReadSection(const ProfileText& file, std::string_view section, LabelTable& table,
                            int channelCount = kMaxChannels);

    // A vendor configuration file: the table is cleared first, so a file
    // without labels (or no file) leaves every slot empty. Returns how many
    // labels it held, or kUnreadable when the file is missing or cannot be read.
    static constexpr int kUnreadable = -1;
    static int LoadVendorFile(const std::string& path, LabelTable& table,
                              int channelCount = kMaxChannels);
};

}  // namespace ondrix
