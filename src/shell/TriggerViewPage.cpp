/*
 * Lays out a row per trigger input, each with a checkable level button and a colour swatch, filled
 * from the bits of TrigAct and from TrigColors. Toggling a level relabels it, and a colour picked
 * through the ColorChooser recolours the swatch; both emit Changed. Apply packs the buttons back
 * into a 16-bit mask, copies the colours and emits Applied.
 */
#include "shell/TriggerViewPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "settings/ProgramSettings.h"
#include "shell/ColorPageTexts.h"
#include "widgets/ColorChooser.h"
#include "widgets/ColorSwatch.h"

namespace ondrix {

TriggerViewPage::TriggerViewPage(ProgramSettings& settings, ColorChooser& chooser, QWidget* parent)
    : SettingsPage(parent), settings_(settings), chooser_(chooser) {
    auto* grid = new QGridLayout(this);
    // Two columns of eight, one per byte of the status word.
    for (int i = 0; i < kInputs; ++i) {
        const auto index = static_cast<std::size_t>(i);
        auto* label = new QLabel(QString(ColorPageTexts::kBit).arg(i), this);
        auto* level = new QPushButton(this);
        level->setCheckable(true);
        // Bit i of TrigAct checks input i's button, e.g. TrigAct 0x0005 checks inputs 0 and 2.
        level->setChecked((settings_.TrigAct >> i & 1) != 0);
        auto* swatch = new ColorSwatch(this);
        swatch->SetColor(settings_.TrigColors[index]);
        levels_[index] = level;
        swatches_[index] = swatch;
        // Called only after the button is stored in levels_, since ShowLevel reaches it through
        // LevelButton.
        ShowLevel(i);
        const int row = i % 8;
        // Inputs 0 to 7 use columns 0 to 2 and inputs 8 to 15 use columns 4 to 6; e.g. input 11
        // lands in row 3, column 4.
        const int column = i / 8 * 4;
        grid->addWidget(label, row, column);
        grid->addWidget(level, row, column + 1);
        grid->addWidget(swatch, row, column + 2);
        connect(level, &QPushButton::clicked, this, [this, i] {
            ShowLevel(i);
            emit Changed();
        });
        connect(swatch, &ColorSwatch::Clicked, this, [this, swatch] {
            // A cancelled choice yields nothing and leaves the colour and the page unchanged.
            if (const auto chosen = chooser_.Choose(this, swatch->Color())) {
                swatch->SetColor(*chosen);
                emit Changed();
            }
        });
    }
    // Column 3 is the empty gap between the two halves.
    grid->setColumnMinimumWidth(3, 24);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(7, 1);
}

QString TriggerViewPage::Caption() const {
    return ColorPageTexts::kTriggerViewCaption;
}

void TriggerViewPage::ShowLevel(int input) {
    QPushButton& level = LevelButton(input);
    level.setText(level.isChecked() ? ColorPageTexts::kHigh : ColorPageTexts::kLow);
}

bool TriggerViewPage::Apply() {
    uint16_t mask = 0;
    for (int i = 0; i < kInputs; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // With i below 16, 1u << i always fits the 16-bit mask.
        if (levels_[index]->isChecked()) mask = static_cast<uint16_t>(mask | 1u << i);
        settings_.TrigColors[index] = swatches_[index]->Color();
    }
    settings_.TrigAct = mask;
    emit Applied();
    return true;
}

}  // namespace ondrix
