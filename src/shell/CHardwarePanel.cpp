/*
 * Builds the hardware tab's controls and keeps them in step with a HardwarePanelModel held by
 * reference, which is where every change lands first. The module count, touchproofs, decimation
 * and trigger-decimation controls each pass their value into the model. The panel then redraws the
 * pin limit, the grid layout and the mode text from what the model gives back, and asks the model
 * to publish rates. SetMode copies the modules and touchproofs boxes into the model before asking
 * for the shown state, so the controls stay the source for those two values. While ApplySettings
 * fills the controls, applying_ stops the change handlers from running.
 */
#include "shell/CHardwarePanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "shell/PaneColors.h"
#include "shell/ShellTexts.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {

CHardwarePanel::CHardwarePanel(HardwarePanelModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("HardwarePanel");
    auto* layout = new QGridLayout(this);

    modules_ = new QSpinBox(this);
    modules_->setObjectName("modules");
    // The box can hold 0 up to the model's maximum; the event filter installed next decides which
    // values Enter commits.
    modules_->setRange(0, HardwarePanelModel::kMaxModules);
    modules_->installEventFilter(this);
    layout->addWidget(new QLabel(ShellTexts::kModulesLabel, this), 0, 0);
    layout->addWidget(modules_, 0, 1);

    pinLimit_ = new QLabel(this);
    pinLimit_->setObjectName("pinLimit");
    layout->addWidget(new QLabel(ShellTexts::kChannelsLabel, this), 1, 0);
    layout->addWidget(pinLimit_, 1, 1);

    touch_ = new QCheckBox(ShellTexts::kTouchproofs, this);
    layout->addWidget(touch_, 2, 0, 1, 2);

    decimation_ = new QComboBox(this);
    for (const char* choice : ShellTexts::kDecimationChoices) decimation_->addItem(choice);
    layout->addWidget(new QLabel(ShellTexts::kDecimateTo, this), 3, 0);
    layout->addWidget(decimation_, 3, 1);

    trigDec_ = new QCheckBox(ShellTexts::kDecimateTrigger, this);
    layout->addWidget(trigDec_, 4, 0, 1, 2);

    modeText_ = new QLabel(ShellTexts::kDisconnected, this);
    modeText_->setObjectName("modeText");
    modeText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(modeText_, 5, 0, 1, 2);

    bat_ = new QLabel(ShellTexts::kBat, this);
    cms_ = new QLabel(ShellTexts::kCms, this);
    // Both flag statics look the same; PaintFlags gives them their colours later.
    for (QLabel* flag : {bat_, cms_}) {
        flag->setAlignment(Qt::AlignCenter);
        flag->setFrameShape(QFrame::Box);
    }
    layout->addWidget(bat_, 6, 0);
    layout->addWidget(cms_, 6, 1);

    grid_ = new ChannelGrid(this);
    grid_->setObjectName("hardwareGrid");
    grid_->setMinimumSize(200, 160);
    layout->addWidget(grid_, 7, 0, 1, 2);
    layout->setRowStretch(7, 1);
    grid_->Initialise(false);

    // The loaded settings go in before any signal is connected, so the setValue and
    // setCurrentIndex calls inside ApplySettings reach no handler yet.
    ApplySettings(model_.Settings());

    connect(modules_, &QSpinBox::valueChanged, this, [this] { OnModulesOrTouch(); });
    connect(touch_, &QCheckBox::clicked, this, [this] { OnModulesOrTouch(); });
    connect(decimation_, &QComboBox::currentIndexChanged, this, [this](int i) { OnDecimation(i); });
    connect(trigDec_, &QCheckBox::clicked, this, [this](bool on) { OnTrigDec(on); });
    // Mode -1 goes through the same path as a mode reported later, so the flags, the enabled
    // states and the grid come from the model before the panel first shows.
    SetMode(-1);
}

void CHardwarePanel::ApplySettings(const HardwarePanelSettings& settings) {
    // Without this flag, valueChanged and currentIndexChanged from the setters below would run
    // OnModulesOrTouch and OnDecimation halfway through the apply.
    applying_ = true;
    HardwarePanelSettings& s = model_.Settings();
    // A value of 5, for example, is stored as 0 and leaves the box unticked.
    s.touchproofs =
        settings.touchproofs >= 0 && settings.touchproofs <= 2 ? settings.touchproofs : 0;
    s.trigDec = settings.trigDec >= 0 && settings.trigDec <= 2 ? settings.trigDec : 0;
    // If the model rejects the loaded index, it falls back to index 0.
    if (!model_.SetDecimation(settings.decIdx)) model_.SetDecimation(0);
    model_.SetModules(settings.modules);
    // The controls read back the model's settings rather than the argument, so they show what the
    // model accepted after clamping.
    modules_->setValue(s.modules);
    touch_->setChecked(s.touchproofs != 0);
    decimation_->setCurrentIndex(s.decIdx);
    trigDec_->setChecked(s.trigDec != 0);
    pinLimit_->setText(QString::number(model_.PinLimit()));
    applying_ = false;
    // Rates are published once, after the flag is cleared, rather than once for each control set
    // above.
    PublishRates();
}

void CHardwarePanel::SetMode(int modeNumber) {
    model_.SetModules(modules_->value());
    model_.SetTouchproofs(touch_->isChecked());
    const HardwarePanelModel::Shown shown = model_.SetMode(modeNumber);
    bat_->setEnabled(shown.connected);
    cms_->setEnabled(shown.connected);
    decimation_->setEnabled(shown.connected);
    // Trigger decimation can only be changed while connected and with a decimation index above 0.
    trigDec_->setEnabled(shown.connected && model_.Settings().decIdx > 0);
    touch_->setEnabled(shown.touchproofsEnabled);
    // The second argument is capped at 256, so 300 used pins give 256; the third is 1 whenever any
    // extra channel is in use.
    grid_->SetLayout(-1, std::min(shown.pinUsed, 256), shown.extraUsed > 0 ? 1 : 0);
    modeText_->setText(QString::fromStdString(shown.text));
    PaintFlags();
    PublishRates();
    // Emitted last, once the controls already match the new counts.
    emit ChannelCounts(shown.pinUsed, shown.extraUsed);
}

void CHardwarePanel::ShowFlags(int flags) {
    flags_ = flags;
    PaintFlags();
}

void CHardwarePanel::PaintFlags() {
    // A disabled static keeps its default colours.
    if (bat_->isEnabled()) {
        PaneColors::Paint(*bat_, PaneColors::Battery(flags_));
        PaneColors::Paint(*cms_, PaneColors::Cms(flags_));
    } else {
        PaneColors::Unpaint(*bat_);
        PaneColors::Unpaint(*cms_);
    }
}

void CHardwarePanel::OnModulesOrTouch() {
    // Ignored while ApplySettings sets the boxes.
    if (applying_) return;
    model_.SetModules(modules_->value());
    model_.SetTouchproofs(touch_->isChecked());
    pinLimit_->setText(QString::number(model_.PinLimit()));
    // The grid is laid out again here only while the panel is visible; when connected, SetMode
    // below lays it out anyway.
    if (isVisible()) {
        grid_->SetLayout(-1, std::min(model_.PinLimit(), 256), model_.ExtraLimit() > 0 ? 1 : 0);
    }
    // When connected, the mode is worked out again with the new counts, which also emits
    // ChannelCounts.
    if (model_.Connected()) SetMode(model_.ModeNumber());
}

void CHardwarePanel::OnDecimation(int index) {
    if (applying_) return;
    if (!model_.SetDecimation(index)) {
        // A rejected index puts the box back to the one the model kept, so the control never shows
        // a choice that was refused.
        decimation_->setCurrentIndex(model_.Settings().decIdx);
        return;
    }
    SetMode(model_.ModeNumber());
    // Sent after SetMode has republished the rates, so listeners rebuild from the new ones.
    emit LayoutChanged();
}

void CHardwarePanel::OnTrigDec(bool on) {
    model_.SetTrigDec(on);
    PublishRates();
    emit LayoutChanged();
}

void CHardwarePanel::PublishRates() {
    model_.PublishRates();
}

void CHardwarePanel::SetLabels(const LabelTable* labels) {
    model_.SetLabels(labels);
    grid_->SetLabels(labels);
}

bool CHardwarePanel::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the modules box takes only 1 ... 32, then selects its text.
    if (watched == modules_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int value = modules_->value();
            // Values outside 1 ... 32 are consumed without effect; either way the key stops here
            // and never reaches the spin box.
            if (value >= 1 && value <= 32) {
                OnModulesOrTouch();
                modules_->selectAll();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString CHardwarePanel::ModeText() const {
    return modeText_->text();
}
QString CHardwarePanel::PinLimitText() const {
    return pinLimit_->text();
}

}  // namespace ondrix
