#pragma once

#include <string>

#include "recording/RecordingProgress.h"

namespace ondrix {

// The low-space warning is told once per file: not at every refresh, and not
// again when space comes and goes. Another file (or none between) starts over.
class LowSpaceWarning {
  public:
    // True when the warning is to be told now.
    bool Due(const RecordingProgress& progress);

  private:
    std::string path_;
    bool told_ = false;
};

}  // namespace ondrix
