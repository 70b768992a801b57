#pragma once

#include <vector>

#include "bdf/RecordChannel.h"

namespace ondrix {

class RecordSource;

// The record layout of the file a snapshot view shows (or, with no file,
// of the records acquisition completes), copied from the record source
// under its lock, so that drawing never reads the file's tables while a
// set-up changes them.
struct SnapFileLayout {
    std::vector<RecordChannel> channels;  // data channels, in the file's order
    int samplesPerRecord = 0;
    int statusSamplesPerRecord = 0;
    int statusOffset = 0;
    int totalSamples = 0;
    int annotationSamples = 0;  // of the annotation signal at the record's start
    int recordMs = 0;
    int rate = 0;

    // Takes the source's lock.
    static SnapFileLayout From(const RecordSource& file);
};

}  // namespace ondrix
