#pragma once

#include <cstdint>
#include <string>

#include "engine/SpeedMode.h"

namespace ondrix {

// What the acquisition looks like at one moment, copied for a front end.
struct EngineSnapshot {
    // The amplifier's speed mode last shown (mode -1: disconnected).
    SpeedMode speedMode = ModeFromNumber(-1);
    int modeBits = 0;
    // Battery (bit 2) and CMS (bit 0) flags last shown.
    int flags = 0;
    bool running = false;
    // The first cycle has seen data.
    bool dataSeen = false;
    // The channel counts the hardware layout uses.
    int pinCount = 0;
    int extraCount = 0;
    // Channels switched on among those in use.
    int activeChannels = 0;
    // Rates after decimation, in Hz.
    int dataRate = 0;
    int statusRate = 0;
    // Go's run: write disable, the triggered mode, the gate.
    bool writeDisabled = false;
    bool triggeredMode = false;
    bool paused = false;
    bool pauseRequested = false;
    bool resumeRequested = false;
    bool freeGateOpen = false;
    bool gateOpenRequested = false;
    // Views opened by Go itself do not take the focus.
    bool ignoreViewActivation = false;
};

// The recording file at one moment.
struct FileSnapshot {
    bool open = false;     // for writing or for review
    bool writing = false;  // opened by New
    bool reading = false;  // opened for review
    // The header is written and batches are taken.
    bool setUp = false;
    std::string path;
    std::string title;
    int64_t records = 0;       // records in the file
    int64_t recordsFound = 0;  // records a file for review turned out to hold
    int64_t queued = 0;        // records waiting for the disk
    bool bdfPlus = false;      // the records carry annotations
    int annotationBytes = 0;   // of the annotation signal at each record's start
    double recordSeconds = 0;  // length of one record
    // RecordingFileState of the settings.
    uint32_t stateBits = 0;
};

}  // namespace ondrix
