#pragma once

#include <nlohmann/json.hpp>

#include "session/AcquisitionSession.h"

namespace ondrix {

class FreeSpaceSource;

// The status the control server answers GET /api/status with, made of the
// session's snapshots: the amplifier, acquisition, the file and the live
// streams.
//
// Threads: the thread that owns the session (Progress() takes the file's
// lock; none of the engine's is held).
class ControlStatus {
  public:
    // `freeSpace` may be null (no time left is told then).
    static nlohmann::json Of(AcquisitionSession& session, const FreeSpaceSource* freeSpace);
};

}  // namespace ondrix
