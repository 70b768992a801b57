/*
 * Shows Qt's own, non-native colour dialog and converts between the program's 0x00BBGGRR values
 * and QColor. Before the first dialog of the process, the shared custom-colour slots are set once
 * to the default trace colours followed by white.
 */
#include "widgets/QtColorChooser.h"

#include <QColorDialog>

#include "qt/BgrColor.h"
#include "settings/ProgramSettings.h"

namespace ondrix {

std::array<QColor, QtColorChooser::kCustomColors> QtColorChooser::StartColors() {
    std::array<QColor, kCustomColors> colors;
    colors.fill(Qt::white);
    // Slots past the default cycle keep the white fill; the cycle must have at most 16 entries to
    // fit the array.
    for (std::size_t i = 0; i < ProgramSettings::kDefaultCycle.size(); ++i) {
        colors[i] = ToColor(ProgramSettings::kDefaultCycle[i]);
    }
    return colors;
}

void QtColorChooser::PrepareCustomColors() {
    // Runs on the window's thread only, like every dialog.
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    const auto colors = StartColors();
    for (int i = 0; i < kCustomColors; ++i) {
        QColorDialog::setCustomColor(i, colors[static_cast<std::size_t>(i)]);
    }
}

std::optional<uint32_t> QtColorChooser::Choose(QWidget* parent, uint32_t current) {
    PrepareCustomColors();
    QColorDialog dialog(ToColor(current), parent);
    // The desktop's own dialog would not share the table.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    // An accepted dialog with an invalid colour is treated like a cancel.
    if (!chosen.isValid()) return std::nullopt;
    return ToBgr(chosen.rgb());
}

}  // namespace ondrix
