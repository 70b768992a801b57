#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "SimSignal.h"

namespace ondrix::sim {

// The simulator's configuration: the keys of section [Simulator] of its INI
// file, also settable one by one through SIM_CONFIGURE.
struct SimSettings {
    SimParams params;
    bool stall = false;           // the pointer stops moving: nothing is written
    int64_t stallAtFrame = -1;    // from this frame on the pointer stops moving (-1: never)
    int64_t pointerLagWords = 0;  // READ_POINTER reports this many words less

    // False for an unknown key or a bad value; nothing changes then.
    bool Set(std::string_view key, std::string_view value);
    // Applies the [Simulator] section of an INI file. False when the file
    // cannot be read; bad lines are reported on stderr and skipped.
    bool LoadIni(const std::string& path);

    // Whether the frame with this index can no longer be written.
    bool StalledAt(int64_t frame) const {
        return stall || (stallAtFrame >= 0 && frame >= stallAtFrame);
    }
};

}  // namespace ondrix::sim
