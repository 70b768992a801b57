#include "shell/FileGrid.h"

#include "recording/BdfFile.h"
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

void FileGrid::Load(const BdfFile& file) {
    labels_ = file.Labels();
    map_ = file.ChannelMap();
    selection_ = map_;
    grid_.SetLayout(-1, file.ElectrodePositions(), file.ExgFlag() != 0 ? 1 : 0);
    grid_.update();
}

}  // namespace ondrix
