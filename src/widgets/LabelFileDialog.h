#pragma once

#include <optional>
#include <string>

class QWidget;

namespace ondrix {

// The open dialog for a file of electrode labels ("Zezuror *.cfg files").
// The program shows a window; a test answers with a path it already has.
class LabelFileDialog {
  public:
    virtual ~LabelFileDialog() = default;

    // The chosen file, or nothing when cancelled.
    virtual std::optional<std::string> OpenLabelFile(QWidget* parent) = 0;
};

}  // namespace ondrix
