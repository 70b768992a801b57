/*
 * Names BIDS channel types and picks a channel's type from its transducer text, index and label.
 */
#include "exports/BidsChannelType.h"

#include <algorithm>
#include <cctype>

namespace ondrix {

const char* BidsChannelTypeName(BidsChannelType type) {
    switch (type) {
        case BidsChannelType::Eeg:
            return "EEG";
        case BidsChannelType::Eog:
            return "EOG";
        case BidsChannelType::Ecg:
            return "ECG";
        case BidsChannelType::Emg:
            return "EMG";
        case BidsChannelType::Misc:
            return "MISC";
        case BidsChannelType::Trig:
            return "TRIG";
    }
    // Reached only by a value outside the named enumerators; it falls back to MISC.
    return "MISC";
}

BidsChannelType BidsChannelTypeOf(int channelIndex, const std::string& transducer,
                                  const std::string& label) {
    const std::size_t hash = transducer.find('#');
    // Only the three characters after the first '#' count: "Active #EXG3#" is touchproof, "#1" is
    // not, whatever the index.
    const bool touchproof = hash != std::string::npos ? transducer.compare(hash + 1, 3, "EXG") == 0
                                                      : channelIndex >= 256;
    if (!touchproof) return BidsChannelType::Eeg;
    std::string upper = label;
    // The label is upper-cased so "eog" or "Ecg" match; EOG is checked before ECG and EMG, so a
    // label holding two takes the first.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find("EOG") != std::string::npos) return BidsChannelType::Eog;
    if (upper.find("ECG") != std::string::npos) return BidsChannelType::Ecg;
    if (upper.find("EMG") != std::string::npos) return BidsChannelType::Emg;
    return BidsChannelType::Misc;
}

}  // namespace ondrix
