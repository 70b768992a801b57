#pragma once

#include "widgets/LabelFileDialog.h"

namespace ondrix {

// The file-open window for electrode labels: vendor configuration files
// first, everything else second; no default extension.
class QtLabelFileDialog : public LabelFileDialog {
  public:
    static constexpr const char* kCfgFilter = "Zezuror *.cfg files";
    static constexpr const char* kCfgPattern = "*.cfg";
    static constexpr const char* kAllFilter = "All Files (*.*)";
    // A name without a dot is a file too.
    static constexpr const char* kAllPattern = "*";

    std::optional<std::string> OpenLabelFile(QWidget* parent) override;
};

}  // namespace ondrix
