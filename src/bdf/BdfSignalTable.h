#pragma once

#include <vector>

#include "bdf/BdfHeader.h"
#include "bdf/RecordChannel.h"
#include "settings/ChannelStateMap.h"
#include "settings/LabelTable.h"

namespace ondrix {

// The record layout and recorded-channel tables of a file, rebuilt from its
// header the way a recording set-up builds them from the channel list.
struct BdfSignalTable {
    std::vector<RecordChannel> channels;  // data channels, duplicates left out
    LabelTable labels{LabelTable::kFileChars};
    ChannelStateMap channelMap{};
    int electrodePositions = 0;
    int exgFlag = 0;  // 8 when an EXG input is recorded
    bool bdfPlus = false;
    int annotationCount = 0;
    int dataSamplesPerRecord = 0;
    int dataRate = 0;
    int statusSamplesPerRecord = 0;
    int statusOffset = 0;
    int statusRate = 0;
    int totalSamples = 0;

    // Classifies the signals by their transducer text. Throws ErrorText for
    // a header it cannot lay out. `duration` is the record length in seconds
    // (> 0), `bdfPlus` what the main header says.
    static BdfSignalTable FromHeader(const BdfHeader& header, double duration, bool bdfPlus);
};

}  // namespace ondrix
