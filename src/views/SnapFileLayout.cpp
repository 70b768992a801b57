#include "views/SnapFileLayout.h"

#include <mutex>

#include "recording/BdfFile.h"

namespace ondrix {

SnapFileLayout SnapFileLayout::From(BdfFile& file) {
    std::lock_guard lock(file.Lock());
    SnapFileLayout layout;
    // Without a file the records Go laid out are shown all the same.
    if (file.State() == BdfFileState::None && !file.IsSetUp()) return layout;
    layout.channels = file.Channels();
    layout.samplesPerRecord = file.DataSamplesPerRecord();
    layout.statusSamplesPerRecord = file.StatusSamplesPerRecord();
    layout.statusOffset = file.StatusOffset();
    layout.totalSamples = file.TotalSamples();
    layout.recordMs = file.RecordMs();
    layout.rate = file.DataRate();
    return layout;
}

}  // namespace ondrix
