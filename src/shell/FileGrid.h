#pragma once

#include "session/AcquisitionSession.h"
#include "settings/ChannelStateMap.h"
#include "settings/LabelTable.h"

namespace ondrix {

class ChannelGrid;

// The channels a file holds, as the panels beside the views show them: a
// copy of its labels and channel map (the grid keeps showing them after the
// file is closed), on a grid that takes no mouse input.
class FileGrid {
  public:
    explicit FileGrid(ChannelGrid& grid);
    void Load(const AcquisitionSession::FileChannelSet& file);

  private:
    ChannelGrid& grid_;
    LabelTable labels_;
    ChannelStateMap map_{};
    ChannelStateMap selection_{};
};

}  // namespace ondrix
