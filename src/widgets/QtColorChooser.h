#pragma once

#include <QColor>
#include <array>

#include "widgets/ColorChooser.h"

namespace ondrix {

// The toolkit's colour dialog. Its 16 custom colours are one table for the
// whole process, shared by every chooser; the first chooser of the run fills
// it with StartColors(), so what another program left in the toolkit's own
// saved settings does not show up here.
class QtColorChooser : public ColorChooser {
  public:
    std::optional<uint32_t> Choose(QWidget* parent, uint32_t current) override;

    static constexpr int kCustomColors = 16;
    // The program's eight default trace colours, then white.
    static std::array<QColor, kCustomColors> StartColors();
    // Fills the table at the first call of the run; later calls keep it.
    static void PrepareCustomColors();
};

}  // namespace ondrix
