/*
 * Settings page for the acquisition mode, the trigger window, idle time, main timer and the start
 * and gate bit masks. Load copies the stored block, normalised, into a working state: window_,
 * idleTime_, mainTimer_ and the check boxes. The text fields change that state only through
 * Commit, on Enter, on leaving a field and on Apply. Clicks on bits, modes and AND boxes re-run
 * UpdateRules, which hides, clears and greys what the current setting leaves meaningless. Apply
 * commits every field, writes the working state back and reloads.
 */
#include "shell/AcquisitionPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "recording/RecordingFileState.h"
#include "settings/ProgramSettings.h"
#include "shell/SettingsTexts.h"
#include "widgets/KeyCaptureEdit.h"

namespace ondrix {

namespace {

constexpr int kFieldWidth = 70;

// Indexed by page row. Each pair (start Low/High and High/Low, a gate's High and Low) sits at an
// even row and the odd row after it, which row ^ 1 in OnBitClicked relies on. The order must match
// the row constants.
constexpr uint16_t AcqAndTrigSettings::*kRowMasks[AcquisitionPage::kRows] = {
    &AcqAndTrigSettings::TrigLoHi, &AcqAndTrigSettings::TrigHiLo, &AcqAndTrigSettings::Gate0Hi,
    &AcqAndTrigSettings::Gate0Lo,  &AcqAndTrigSettings::Gate1Hi,  &AcqAndTrigSettings::Gate1Lo,
    &AcqAndTrigSettings::Gate2Hi,  &AcqAndTrigSettings::Gate2Lo,
};
constexpr int32_t AcqAndTrigSettings::*kAndFlags[AcquisitionPage::kGates] = {
    &AcqAndTrigSettings::And0, &AcqAndTrigSettings::And1, &AcqAndTrigSettings::And2};

// The rows of a gate: High, then Low.
constexpr int GateRow(int gate) {
    // Gate 1's High row is kGate0High + 2, and each Low row is its High row + 1.
    return AcquisitionPage::kGate0High + 2 * gate;
}

}  // namespace

AcquisitionPage::AcquisitionPage(ProgramSettings& settings, QWidget* parent)
    : SettingsPage(parent), settings_(settings) {
    setObjectName("AcquisitionPage");
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* numbers = new QVBoxLayout;
    // Listed in on-screen order; edits_ and fieldRows_ are indexed by the AcqField value instead.
    const std::pair<AcqField, std::pair<const char*, const char*>> fields[] = {
        {AcqField::MainTimer, {SettingsTexts::kMainTimer, SettingsTexts::kMs}},
        {AcqField::RecordLength, {SettingsTexts::kRecordLength, SettingsTexts::kRecordLengthRange}},
        {AcqField::PreTrigger, {SettingsTexts::kPreTrigger, SettingsTexts::kMs}},
        {AcqField::PostTrigger, {SettingsTexts::kPostTrigger, SettingsTexts::kMs}},
        {AcqField::TrigIdleTime, {SettingsTexts::kIdleTime, SettingsTexts::kMs}},
    };
    for (const auto& [field, texts] : fields) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(texts.first, row);
        label->setMinimumWidth(110);
        auto* edit = new QLineEdit(row);
        edit->setFixedWidth(kFieldWidth);
        // The page watches each field's focus and key events to commit or reject what was typed
        // (eventFilter).
        edit->installEventFilter(this);
        label->setBuddy(edit);
        rowLayout->addWidget(label);
        rowLayout->addWidget(edit);
        rowLayout->addWidget(new QLabel(texts.second, row));
        rowLayout->addStretch(1);
        numbers->addWidget(row);
        edits_[static_cast<size_t>(field)] = edit;
        fieldRows_[static_cast<size_t>(field)] = row;
    }
    top->addLayout(numbers, 1);

    auto* type = new QGroupBox(SettingsTexts::kAcqTypeGroup, this);
    auto* typeLayout = new QVBoxLayout(type);
    gated_ = new QRadioButton(SettingsTexts::kGated, type);
    triggered_ = new QRadioButton(SettingsTexts::kTriggered, type);
    typeLayout->addWidget(gated_);
    typeLayout->addWidget(triggered_);
    auto* right = new QVBoxLayout;
    right->addWidget(type);
    auto* keys = new QGroupBox(SettingsTexts::kKeysGroup, this);
    auto* keysLayout = new QGridLayout(keys);
    startKey_ = new KeyCaptureEdit(keys);
    stopKey_ = new KeyCaptureEdit(keys);
    keysLayout->addWidget(new QLabel(SettingsTexts::kStartKey, keys), 0, 0);
    keysLayout->addWidget(startKey_, 0, 1);
    keysLayout->addWidget(new QLabel(SettingsTexts::kStopKey, keys), 1, 0);
    keysLayout->addWidget(stopKey_, 1, 1);
    right->addWidget(keys);
    right->addStretch(1);
    top->addLayout(right);
    layout->addLayout(top);

    startGroup_ = new QGroupBox(SettingsTexts::kStartGroup, this);
    auto* gates = new QGroupBox(SettingsTexts::kGateGroup, this);
    BuildBits(startGroup_, gates);
    layout->addWidget(startGroup_);
    layout->addWidget(gates);
    layout->addStretch(1);

    // Mode and AND clicks change which gates and bits are in use, so the rules run before Changed
    // is sent.
    for (QRadioButton* button : {gated_, triggered_}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            UpdateRules();
            emit Changed();
        });
    }
    for (QCheckBox* box : and_) {
        connect(box, &QCheckBox::clicked, this, [this] {
            UpdateRules();
            emit Changed();
        });
    }
    // Load fills the fields and boxes; Activate then enables the record length by the recording
    // state.
    Load();
    Activate();
}

void AcquisitionPage::BuildBits(QWidget* startParent, QWidget* gateParent) {
    // Bit numbers head columns 1 ... kBits; column 0 holds the row labels.
    auto numberRow = [](QGridLayout* grid, int gridRow, QWidget* parent) {
        for (int bit = 0; bit < kBits; ++bit) {
            auto* number = new QLabel(QString::number(bit), parent);
            number->setAlignment(Qt::AlignCenter);
            grid->addWidget(number, gridRow, bit + 1);
        }
    };
    auto bitRow = [this](QGridLayout* grid, int gridRow, int row, const char* text,
                         QWidget* parent) {
        grid->addWidget(new QLabel(text, parent), gridRow, 0);
        for (int bit = 0; bit < kBits; ++bit) {
            auto* box = new QCheckBox(parent);
            box->setObjectName(QString("bit%1_%2").arg(row).arg(bit));
            grid->addWidget(box, gridRow, bit + 1, Qt::AlignCenter);
            bits_[static_cast<size_t>(row)][static_cast<size_t>(bit)] = box;
            connect(box, &QCheckBox::clicked, this,
                    [this, row, bit](bool checked) { OnBitClicked(row, bit, checked); });
        }
    };

    auto* start = new QGridLayout(startParent);
    numberRow(start, 0, startParent);
    bitRow(start, 1, kLowHigh, SettingsTexts::kLowHigh, startParent);
    bitRow(start, 2, kHighLow, SettingsTexts::kHighLow, startParent);

    auto* gate = new QGridLayout(gateParent);
    numberRow(gate, 0, gateParent);
    for (int g = 0; g < kGates; ++g) {
        // Each gate takes three grid rows (its header with the AND box, then High, then Low), so
        // gate 1 starts at grid row 4.
        const int gridRow = 1 + 3 * g;
        auto* header = new QHBoxLayout;
        gateLabels_[static_cast<size_t>(g)] =
            new QLabel(QString(SettingsTexts::kGate).arg(g), gateParent);
        and_[static_cast<size_t>(g)] = new QCheckBox(SettingsTexts::kAnd, gateParent);
        header->addWidget(gateLabels_[static_cast<size_t>(g)]);
        header->addWidget(and_[static_cast<size_t>(g)]);
        header->addStretch(1);
        gate->addLayout(header, gridRow, 0, 1, kBits + 1);
        bitRow(gate, gridRow + 1, GateRow(g), SettingsTexts::kHigh, gateParent);
        bitRow(gate, gridRow + 2, GateRow(g) + 1, SettingsTexts::kLow, gateParent);
    }
}

QString AcquisitionPage::Caption() const {
    return SettingsTexts::kAcquisitionCaption;
}

void AcquisitionPage::Load() {
    // Only the copy is normalised, so loading never changes the stored settings.
    AcqAndTrigSettings shown = settings_.AcqAndTrig;
    shown.Normalise();
    window_ = {shown.FrameLen, shown.PreTrig, shown.PostTrig};
    const AcqFieldRange idle = AcqFieldLimits(AcqField::TrigIdleTime, 0);
    // A stored idle time outside the field's range is shown, and later applied, at the nearest
    // limit.
    idleTime_ = std::clamp<int>(shown.TrigIdleTime, idle.min, idle.max);
    mainTimer_ = ShownMainTimer(settings_.MainTimer);
    (shown.AcqMode == 1 ? triggered_ : gated_)->setChecked(true);
    for (int g = 0; g < kGates; ++g)
        and_[static_cast<size_t>(g)]->setChecked(shown.*kAndFlags[g] != 0);
    for (int row = 0; row < kRows; ++row) {
        const uint16_t mask = shown.*kRowMasks[row];
        // Bit n of the mask is box n of the row: a mask of 0x0005 checks bits 0 and 2.
        for (int bit = 0; bit < kBits; ++bit) BitBox(Row(row), bit)->setChecked((mask >> bit) & 1);
    }
    Redisplay();
    // Runs last because it reads every box and needs all of them in their loaded state.
    UpdateRules();
}

void AcquisitionPage::Activate() {
    // The record length cannot be edited while the recording file state is kFileStateRecords.
    Field(AcqField::RecordLength)->setEnabled(settings_.RecordingFileState != kFileStateRecords);
}

void AcquisitionPage::Redisplay() {
    // In AcqField numbering, because i indexes edits_ by field; the constructor's list is in a
    // different order.
    const int values[kFields] = {window_.recordLength, window_.preTrigger, window_.postTrigger,
                                 idleTime_, mainTimer_};
    for (int i = 0; i < kFields; ++i)
        edits_[static_cast<size_t>(i)]->setText(QString::number(values[i]));
}

bool AcquisitionPage::Commit(AcqField field) {
    QLineEdit* edit = Field(field);
    // The current record length is passed along, so a field's accepted range may depend on it.
    const std::optional<int> value =
        ParseAcqField(field, edit->text().toStdString(), window_.recordLength);
    // A rejected value leaves the working state unchanged and keeps the focus in the field, with
    // its text selected for retyping.
    if (!value) {
        QApplication::beep();
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    const TriggerWindow before = window_;
    const int idleBefore = idleTime_;
    const int timerBefore = mainTimer_;
    switch (field) {
        case AcqField::RecordLength:
            // Records hold whole samples at every rate only in these steps.
            window_.SetRecordLength(WholeSampleLength(*value));
            break;
        case AcqField::PreTrigger:
            window_.SetPreTrigger(*value);
            break;
        case AcqField::PostTrigger:
            window_.SetPostTrigger(*value);
            break;
        case AcqField::TrigIdleTime:
            idleTime_ = *value;
            break;
        case AcqField::MainTimer:
            mainTimer_ = *value;
            break;
    }
    // Writes every field back, so a value changed by the setters or the rounding shows as it will
    // be stored.
    Redisplay();
    // Sent only when a value actually moved: typing 250 again into a field holding 250 sends
    // nothing.
    if (window_.recordLength != before.recordLength || window_.preTrigger != before.preTrigger ||
        window_.postTrigger != before.postTrigger || idleTime_ != idleBefore ||
        mainTimer_ != timerBefore) {
        emit Changed();
    }
    return true;
}

bool AcquisitionPage::CommitFocused() {
    if (lastField_ == nullptr) return true;
    for (int i = 0; i < kFields; ++i) {
        if (edits_[static_cast<size_t>(i)] == lastField_) return Commit(AcqField(i));
    }
    return true;
}

bool AcquisitionPage::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    int index = -1;
    for (int i = 0; i < kFields; ++i) {
        if (edits_[static_cast<size_t>(i)] == edit) index = i;
    }
    if (index < 0) return SettingsPage::eventFilter(watched, event);
    const auto field = AcqField(index);
    if (event->type() == QEvent::FocusIn) {
        // Remembered for CommitFocused, which Leave and Apply use.
        lastField_ = edit;
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Commit(field);
            // Enter commits the field and is swallowed, so the edit never sees it; a rejected
            // value stays in the field.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus to another window or to a popup does not move it to another field, so
        // nothing is checked.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // Towards the sheet's own buttons and tabs, Apply or Leave checks it.
        QWidget* next = QApplication::focusWidget();
        if (next != nullptr && !isAncestorOf(next) && window()->isAncestorOf(next)) return false;
        // Checked here first, so that a bad value is replaced by the working state (Redisplay)
        // rather than left in place, as Commit's failure path would leave it.
        if (!ParseAcqField(field, edit->text().toStdString(), window_.recordLength)) {
            QApplication::beep();
            Redisplay();
            // Deferred to the event loop, because setting the focus while it is still moving away
            // would be overridden by that move.
            QTimer::singleShot(0, edit, [edit] {
                edit->setFocus();
                edit->selectAll();
            });
        } else {
            Commit(field);
        }
    }
    return false;
}

void AcquisitionPage::OnBitClicked(int row, int bit, bool checked) {
    // An input rises or falls, is high or low: never both in one pair.
    if (checked) BitBox(Row(row ^ 1), bit)->setChecked(false);
    UpdateRules();
    emit Changed();
}

uint16_t AcquisitionPage::Mask(int row) const {
    uint16_t mask = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        if (BitBox(Row(row), bit)->isChecked()) mask = static_cast<uint16_t>(mask | (1u << bit));
    }
    return mask;
}

void AcquisitionPage::UpdateRules() {
    const bool triggered = triggered_->isChecked();
    const bool and0 = AndBox(0)->isChecked();
    const bool and1 = AndBox(1)->isChecked();
    const bool and2 = AndBox(2)->isChecked();

    // Pre-trigger, post-trigger, idle time and the start bits apply only when triggered, so gated
    // mode hides them.
    startGroup_->setVisible(triggered);
    for (AcqField field : {AcqField::PreTrigger, AcqField::PostTrigger, AcqField::TrigIdleTime}) {
        fieldRows_[static_cast<size_t>(field)]->setVisible(triggered);
    }
    AndBox(0)->setVisible(triggered);
    AndBox(2)->setVisible(!triggered);
    GateLabel(2)->setText(triggered ? QString(SettingsTexts::kFreeInputGate)
                                    : QString(SettingsTexts::kGate).arg(2));

    // Gates chain through their AND boxes. Triggered with AND 0 on and AND 1 off uses gates 0 and
    // 2. Gated with AND 1 on and AND 2 off uses gates 0 and 1.
    const bool gate0Used = !triggered || and0;
    const bool gate1Used = gate0Used && and1;
    const bool gate2Used = triggered || (gate1Used && and2);
    AndBox(1)->setEnabled(gate0Used);
    AndBox(2)->setEnabled(gate1Used);
    const bool gateUsed[kGates] = {gate0Used, gate1Used, gate2Used};

    // Bits taken by a higher role are cleared and greyed in the gates below.
    uint16_t blocked[kGates] = {0, 0, 0};
    // Clears the given bits in gates fromGate ... 2 and marks them blocked there; setChecked sends
    // no clicked, so OnBitClicked does not run.
    auto take = [&](uint16_t bits, int fromGate) {
        for (int g = fromGate; g < kGates; ++g) {
            blocked[g] = static_cast<uint16_t>(blocked[g] | bits);
            for (int bit = 0; bit < kBits; ++bit) {
                if ((bits >> bit) & 1) {
                    BitBox(Row(GateRow(g)), bit)->setChecked(false);
                    BitBox(Row(GateRow(g) + 1), bit)->setChecked(false);
                }
            }
        }
    };
    // Order matters: each Mask is read after the takes before it have cleared its gate. Triggered
    // with LowHigh bit 2 and gate 0 High bit 2 both checked: this take clears gate 0's bit 2 and
    // blocks bit 2 in all three gates, so gate 0's own take no longer carries it.
    if (triggered) take(static_cast<uint16_t>(Mask(kLowHigh) | Mask(kHighLow)), 0);
    if (gate0Used) take(static_cast<uint16_t>(Mask(kGate0High) | Mask(kGate0Low)), 1);
    if (!triggered || gate1Used) take(static_cast<uint16_t>(Mask(kGate1High) | Mask(kGate1Low)), 2);

    for (int g = 0; g < kGates; ++g) {
        for (int row = GateRow(g); row <= GateRow(g) + 1; ++row) {
            for (int bit = 0; bit < kBits; ++bit) {
                // A box is enabled only when its gate is in use and no higher role holds its bit;
                // boxes of an unused gate are greyed without being cleared.
                BitBox(Row(row), bit)->setEnabled(gateUsed[g] && ((blocked[g] >> bit) & 1) == 0);
            }
        }
    }
}

bool AcquisitionPage::Leave() {
    // False when the focused field's text does not parse; the focus then stays in that field.
    return CommitFocused();
}

bool AcquisitionPage::Apply() {
    // The focused field first, then every field in AcqField numbering; the first rejection stops
    // Apply before the settings are touched.
    if (!CommitFocused()) return false;
    for (int i = 0; i < kFields; ++i) {
        if (!Commit(AcqField(i))) return false;
    }
    AcqAndTrigSettings stored = settings_.AcqAndTrig;  // keeps the start and stop keys
    stored.FrameLen = window_.recordLength;
    stored.PostTrig = window_.postTrigger;
    stored.PreTrig = window_.preTrigger;
    stored.TrigIdleTime = idleTime_;
    stored.AcqMode = triggered_->isChecked() ? 1 : 0;
    for (int g = 0; g < kGates; ++g) stored.*kAndFlags[g] = AndBox(g)->isChecked() ? 1 : 0;
    for (int row = 0; row < kRows; ++row) stored.*kRowMasks[row] = Mask(row);
    stored.Normalise();
    // Written only after every field passed and the copy was normalised.
    settings_.AcqAndTrig = stored;
    settings_.MainTimer = mainTimer_;
    // Reloading shows the values as Normalise stored them and re-runs the rules.
    Load();
    return true;
}

}  // namespace ondrix
