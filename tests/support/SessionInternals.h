#pragma once

// Tests only: the session's parts, for checks that look inside them (the
// channel list built, a record half written, the file's header). Programs
// go through the session's operations and snapshots.

#include "engine/AcquisitionControl.h"
#include "engine/AcquisitionEngine.h"
#include "recording/BdfFile.h"
#include "session/AcquisitionSession.h"

namespace ondrix {

class SessionInternals {
  public:
    static AcquisitionEngine& Engine(AcquisitionSession& session);
    static AcquisitionControl& Control(AcquisitionSession& session);
    static BdfFile& File(AcquisitionSession& session);
};

}  // namespace ondrix
