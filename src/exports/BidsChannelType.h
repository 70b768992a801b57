#pragma once

#include <string>

namespace ondrix {

// The kind of a channel as the BIDS export writes it in channels.tsv; the
// live stream describes its channels with the same rule.
enum class BidsChannelType { Eeg, Eog, Ecg, Emg, Misc, Trig };

// "EEG", "EOG", "ECG", "EMG", "MISC", "TRIG".
const char* BidsChannelTypeName(BidsChannelType type);

// Touchproof inputs carry what their label says; electrodes are EEG. The
// position in the transducer field ("#EXG1#") tells a touchproof input in a
// plain file too, whose reader numbers channels by their labels; without
// one, channel indices from 256 on are the touchproof inputs.
BidsChannelType BidsChannelTypeOf(int channelIndex, const std::string& transducer,
                                  const std::string& label);

}  // namespace ondrix
