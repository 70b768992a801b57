/*
 * Warns about low space once per open file; a changed path or a closed file resets it so the next
 * file warns again.
 */
#include "recording/LowSpaceWarning.h"

namespace ondrix {

bool LowSpaceWarning::Due(const RecordingProgress& progress) {
    if (!progress.FileOpen() || progress.path != path_) {
        path_ = progress.FileOpen() ? progress.path : std::string();
        told_ = false;
    }
    if (told_ || !progress.LowOnSpace()) return false;
    told_ = true;
    return true;
}

}  // namespace ondrix
