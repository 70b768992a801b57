#include "widgets/QtLabelFileDialog.h"

#include <QFileDialog>

namespace ondrix {

std::optional<std::string> QtLabelFileDialog::OpenLabelFile(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The list shows the filter texts alone; the patterns behind them are ours.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QString("%1 (%2)").arg(kCfgFilter, kCfgPattern),
                           QString("%1 (%2)").arg(kAllFilter, kAllPattern)});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace ondrix
