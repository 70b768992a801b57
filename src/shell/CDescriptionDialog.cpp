/*
 * The patient and recording description dialog. It fills four editable combo boxes from remembered
 * lists kept in the profile file. Text typed into a box is committed on focus-out or Enter through
 * eventFilter and CommitTyped. A committed entry either matches an existing item and is chosen
 * through ChooseItem, or is added to its list. Switching patients first saves the edited details
 * of the previous one, then loads those of the new one. `filling_` keeps programmatic field
 * changes from setting `modified_`, which marks unsaved patient details. accept() commits every
 * box, checks the required codes, saves the patient and the list orders, and only then builds the
 * description.
 */
#include "shell/CDescriptionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/UserPrompt.h"
#include "recording/DescriptionTexts.h"
#include "recording/PatientDetails.h"
#include "widgets/ArrowRangeSpinBox.h"

namespace ondrix {

namespace {

QComboBox* MakeListBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // The lists keep their own order; the box only shows it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(220);
    return box;
}

}  // namespace

CDescriptionDialog::CDescriptionDialog(const std::string& configPath, bool expSubFolder,
                                       UserPrompt& prompt, const LocalTime& opened, QWidget* parent)
    : QDialog(parent),
      config_(configPath),
      expSubFolder_(expSubFolder),
      prompt_(prompt),
      opened_(opened),
      lists_{RememberedList::Patients(), RememberedList::InvCodes(), RememberedList::Researchers(),
             RememberedList::Equipment()} {
    setWindowTitle(DescriptionTexts::kTitle);
    setObjectName("DescriptionDialog");
    auto* form = new QFormLayout(this);

    boxes_[kPatients] = MakeListBox(this, "patientCode");
    form->addRow("Patient code", boxes_[kPatients]);

    sex_ = new QComboBox(this);
    sex_->addItems({"F", "M"});
    // An index of -1 means no sex is chosen until the operator picks one.
    sex_->setCurrentIndex(-1);
    form->addRow("Sex", sex_);

    auto* birth = new QHBoxLayout;
    day_ = new ArrowRangeSpinBox(1, 31, 31, this);
    month_ = new QComboBox(this);
    for (const char* m : DescriptionTexts::kMonthList) month_->addItem(m);
    month_->setCurrentIndex(-1);
    year_ = new ArrowRangeSpinBox(1900, 2200, 2200, this);
    birth->addWidget(day_);
    birth->addWidget(month_);
    birth->addWidget(year_);
    form->addRow("Birthdate", birth);

    name_ = new QLineEdit(this);
    name_->setObjectName("patientName");
    name_->installEventFilter(this);
    form->addRow("Patient name", name_);

    boxes_[kInvCodes] = MakeListBox(this, "investigationCode");
    form->addRow("Investigation code (type of experiment)", boxes_[kInvCodes]);
    boxes_[kResearchers] = MakeListBox(this, "investigator");
    form->addRow("Responsible Investigator", boxes_[kResearchers]);
    boxes_[kEquipment] = MakeListBox(this, "equipment");
    form->addRow("Equipment code", boxes_[kEquipment]);

    dateTime_ = new QLabel(
        QString::fromStdString(RecordingDescription::DateAndTime(opened_)).toUpper(), this);
    form->addRow("Date and Time", dateTime_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDescriptionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDescriptionDialog::reject);
    form->addRow(buttons);

    const ProfileText text = config_.Load();
    // Four lists, one per ListIndex value, filled in enum order.
    for (int i = 0; i < 4; ++i) {
        const auto list = static_cast<ListIndex>(i);
        lists_[i].Load(text);
        Fill(list);
        QComboBox* box = boxes_[i];
        // The filter sits on the box's line edit, because that is what receives focus and key
        // events.
        box->lineEdit()->installEventFilter(this);
        // activated fires only on the operator's pick, not on the index changes that Fill makes.
        connect(box, &QComboBox::activated, this,
                [this, list](int index) { ChooseItem(list, index); });
    }

    connect(sex_, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
    connect(month_, &QComboBox::currentIndexChanged, this, [this] { MarkModified(); });
    connect(day_, &QSpinBox::valueChanged, this, [this] { MarkModified(); });
    connect(year_, &QSpinBox::valueChanged, this, [this] { MarkModified(); });
    connect(name_, &QLineEdit::textEdited, this, [this] { MarkModified(); });
}

QString CDescriptionDialog::DateAndTimeText() const {
    return dateTime_->text();
}

void CDescriptionDialog::Fill(ListIndex list) {
    QComboBox* box = boxes_[list];
    filling_ = true;
    // clear() wipes the edit text, so the typed text is saved first and restored after refilling.
    const QString typed = box->currentText();
    box->clear();
    for (const RememberedList::Item& item : lists_[list].Items()) {
        box->addItem(QString::fromStdString(item.text), item.id);
    }
    box->setCurrentIndex(-1);
    box->setEditText(typed);
    filling_ = false;
}

void CDescriptionDialog::MarkModified() {
    if (!filling_) modified_ = true;
}

PatientDetails CDescriptionDialog::Details() const {
    PatientDetails details;
    details.sex = sex_->currentIndex();
    details.day = day_->value();
    details.month = month_->currentIndex();
    details.year = year_->value();
    details.name = name_->text().toStdString();
    return details;
}

void CDescriptionDialog::SavePatient() {
    const RememberedList& patients = lists_[kPatients];
    // Details are written under the list's front item. The code relies on the current patient
    // being first, as ChooseItem's LoadPatient(0) does.
    if (patients.Items().empty()) return;
    const RememberedList::Item& top = patients.Items().front();
    Details().Write(config_, patients.EntryKey(top.id), top.text);
    modified_ = false;
}

void CDescriptionDialog::LoadPatient(int index) {
    const RememberedList& patients = lists_[kPatients];
    const PatientDetails details =
        PatientDetails::Read(config_.Load(), patients.EntryKey(patients.Items()[index].id));
    // Guards the field changes below so loading does not mark the patient as modified.
    filling_ = true;
    // Stored values outside 0..1 for sex or 0..11 for month show as no selection.
    sex_->setCurrentIndex(details.sex >= 0 && details.sex <= 1 ? details.sex : -1);
    day_->setValue(details.day);
    month_->setCurrentIndex(details.month >= 0 && details.month <= 11 ? details.month : -1);
    year_->setValue(details.year);
    name_->setText(QString::fromStdString(details.name));
    filling_ = false;
    modified_ = false;
}

void CDescriptionDialog::ChooseItem(ListIndex list, int index) {
    // Out-of-range indices, including -1, are ignored.
    if (index < 0 || index >= static_cast<int>(lists_[list].Items().size())) return;
    if (list == kPatients) {
        // Edits to the previous patient are saved before the switch, but only when a patient was
        // chosen and edited.
        if (patientChosen_ && modified_) SavePatient();
        lists_[list].Choose(static_cast<std::size_t>(index));
        patientChosen_ = true;
        LoadPatient(0);
    } else {
        lists_[list].Choose(static_cast<std::size_t>(index));
    }
    // The chosen text is read before Fill, which would otherwise restore the old typed text into
    // the box.
    const QString text = QString::fromStdString(lists_[list].Items().front().text);
    Fill(list);
    boxes_[list]->setCurrentIndex(0);
    boxes_[list]->setEditText(text);
}

bool CDescriptionDialog::PassesRule(QLineEdit& field) {
    if (RecordingDescription::PassesTextRule(field.text().toStdString())) return true;
    // On failure the field gets the focus back with its text selected, ready to retype.
    prompt_.Show(DescriptionTexts::kTextRule, "", PromptIcon::None);
    field.setFocus();
    field.selectAll();
    return false;
}

void CDescriptionDialog::CommitTyped(ListIndex list) {
    QComboBox* box = boxes_[list];
    const QString text = box->currentText();
    const std::string typed = text.toLatin1().toStdString();
    // The text rule is checked before the blank test, so a rule-breaking text is refused even when
    // it counts as blank.
    if (!PassesRule(*box->lineEdit())) return;
    if (RecordingDescription::IsBlank(typed)) return;
    RememberedList& remembered = lists_[list];
    // A typed entry that is in the list counts as chosen from it.
    for (std::size_t i = 0; i < remembered.Items().size(); ++i) {
        if (remembered.Items()[i].text == typed) {
            ChooseItem(list, static_cast<int>(i));
            return;
        }
    }
    // The current patient's unsaved edits are saved before a new patient replaces them.
    if (list == kPatients && patientChosen_ && modified_) SavePatient();
    const auto result = remembered.Commit(typed, config_);
    // Only a newly added entry refreshes the box; any other result leaves the box and fields as
    // they are.
    if (result != RememberedList::CommitResult::Added) return;
    // A new patient starts with empty details. `modified_` is set so they are written at accept or
    // at the next switch.
    if (list == kPatients) {
        filling_ = true;
        sex_->setCurrentIndex(-1);
        month_->setCurrentIndex(-1);
        day_->setValue(0);
        year_->setValue(0);
        name_->clear();
        filling_ = false;
        patientChosen_ = true;
        modified_ = true;
    }
    Fill(list);
    box->setCurrentIndex(0);
    box->setEditText(text);
}

bool CDescriptionDialog::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 4; ++i) {
        // Finds which list box's line edit the event belongs to; events for other objects fall
        // through.
        if (watched != boxes_[i]->lineEdit()) continue;
        if (event->type() == QEvent::FocusOut) {
            // Closing the dialog does not commit.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                CommitTyped(static_cast<ListIndex>(i));
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter in a list box only commits that box.
                CommitTyped(static_cast<ListIndex>(i));
                // Returning true consumes the key, so Enter does not reach the dialog's default OK
                // button.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    // The name field is only checked here; leaving it is not blocked.
    if (watched == name_ && event->type() == QEvent::FocusOut) PassesRule(*name_);
    return QDialog::eventFilter(watched, event);
}

void CDescriptionDialog::accept() {
    for (int i = 0; i < 4; ++i) {
        const auto list = static_cast<ListIndex>(i);
        const std::string typed = boxes_[i]->currentText().toLatin1().toStdString();
        // The rule is checked on the unconverted text, while the blank test uses the Latin-1 copy.
        if (!RecordingDescription::PassesTextRule(boxes_[i]->currentText().toStdString())) {
            PassesRule(*boxes_[i]->lineEdit());
            return;
        }
        if (!RecordingDescription::IsBlank(typed)) CommitTyped(list);
    }
    if (!PassesRule(*name_)) return;
    const std::string code = boxes_[kPatients]->currentText().toStdString();
    // The code is read after the commits above, which may have changed the box text.
    if (RecordingDescription::IsBlank(code)) {
        prompt_.Show(DescriptionTexts::kPatientCodeMissing, "", PromptIcon::None);
        return;
    }
    const std::string investigation = boxes_[kInvCodes]->currentText().toStdString();
    // The investigation code is required only when `expSubFolder_` is set.
    if (expSubFolder_ && RecordingDescription::IsBlank(investigation)) {
        prompt_.Show(DescriptionTexts::kInvestigationCodeMissing, "", PromptIcon::None);
        return;
    }
    // The patient is saved before the list orders, then the description is built from the final
    // box texts.
    if (modified_) SavePatient();
    for (const RememberedList& list : lists_) list.SaveOrder(config_);
    // `description_` is set only here, which is why Description() is valid only after acceptance.
    description_ = RecordingDescription::Make(opened_, code, Details(), investigation,
                                              boxes_[kResearchers]->currentText().toStdString(),
                                              boxes_[kEquipment]->currentText().toStdString());
    QDialog::accept();
}

}  // namespace ondrix
