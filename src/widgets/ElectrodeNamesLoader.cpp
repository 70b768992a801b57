/*
 * Runs the label-file chooser and loads the chosen file into the shared label table, creating the
 * table on first use. It then notifies the owner, and warns when the file gave no labels or could
 * not be read.
 */
#include "widgets/ElectrodeNamesLoader.h"

#include <QString>

#include "platform/UserPrompt.h"
#include "settings/ElectrodeNames.h"
#include "settings/LabelTable.h"
#include "widgets/LabelFileDialog.h"

namespace ondrix {

bool ElectrodeNamesLoader::Load(QWidget* parent, int channelCount) {
    const std::optional<std::string> path = files_.OpenLabelFile(parent);
    if (!path) return false;
    if (!table_) table_ = std::make_unique<LabelTable>();
    const int found = ElectrodeNames::LoadVendorFile(*path, *table_, channelCount);
    // The callback runs before any warning, and also when the file yielded nothing.
    if (changed_) changed_();
    if (found <= 0) {
        const char* text = found == ElectrodeNames::kUnreadable ? kUnreadable : kNoLabels;
        prompt_.Show(QString(text).arg(QString::fromStdString(*path)).toStdString(), kCaption,
                     PromptIcon::Warning);
    }
    return true;
}

}  // namespace ondrix
