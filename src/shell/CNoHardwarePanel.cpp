/*
 * Builds the tab's single label, top-centred above a stretch. Its text is chosen once, at
 * construction, from `usbWriteBound`, and Text reads it back unchanged.
 */
#include "shell/CNoHardwarePanel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "shell/ShellTexts.h"

namespace ondrix {

CNoHardwarePanel::CNoHardwarePanel(bool usbWriteBound, QWidget* parent) : QWidget(parent) {
    setObjectName("NoHardwarePanel");
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(usbWriteBound ? ShellTexts::kOnlyFirstInstance : ShellTexts::kNoDriversFound,
                       this);
    text_->setObjectName("noHardwareText");
    text_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(text_);
    layout->addStretch(1);
}

QString CNoHardwarePanel::Text() const {
    return text_->text();
}

}  // namespace ondrix
