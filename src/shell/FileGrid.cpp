/*
 * Shows a file's channels on a disabled ChannelGrid that ignores the mouse, pointed at this
 * object's own labels and state arrays.
 */
#include "shell/FileGrid.h"

#include <algorithm>

#include "widgets/ChannelGrid.h"

namespace ondrix {

FileGrid::FileGrid(ChannelGrid& grid) : grid_(grid) {
    grid_.Initialise(false);
    grid_.setEnabled(false);
    grid_.setAttribute(Qt::WA_TransparentForMouseEvents);
    grid_.UseSelection(selection_.data());
    grid_.SetEnableMask(map_.data());
    grid_.SetValues(map_.data());
    grid_.SetLabels(&labels_);
}

void FileGrid::Load(const AcquisitionSession::FileChannelSet& file) {
    labels_ = *file.labels;
    // file.states must hold at least map_.size() entries; the selection is a copy of the map.
    std::copy_n(file.states, map_.size(), map_.begin());
    selection_ = map_;
    grid_.SetLayout(-1, file.positions, file.exg);
    grid_.update();
}

}  // namespace ondrix
