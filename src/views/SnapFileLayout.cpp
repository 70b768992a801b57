#include "views/SnapFileLayout.h"

#include <optional>

#include "bdf/RecordSource.h"

namespace ondrix {

SnapFileLayout SnapFileLayout::From(const RecordSource& file) {
    SnapFileLayout layout;
    // Without a file the records Go laid out are shown all the same.
    const std::optional<RecordLayout> source = file.Layout();
    if (!source) return layout;
    const BdfSignalTable& table = source->table;
    layout.channels = table.channels;
    layout.samplesPerRecord = table.dataSamplesPerRecord;
    layout.statusSamplesPerRecord = table.statusSamplesPerRecord;
    layout.statusOffset = table.statusOffset;
    layout.totalSamples = table.totalSamples;
    layout.annotationSamples = table.annotationCount;
    layout.recordMs = source->recordMs;
    layout.rate = table.dataRate;
    return layout;
}

}  // namespace ondrix
