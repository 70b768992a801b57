#pragma once

#include <QDialog>
#include <array>

#include "platform/FileTime.h"
#include "recording/RecordingDescription.h"
#include "recording/RememberedList.h"
#include "settings/ProfileFile.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace ondrix {

class UserPrompt;

// "Patient and recording description": who is recorded and how, with the
// remembered lists of patients, investigation codes, investigators and
// equipment, most recently used first.
class CDescriptionDialog : public QDialog {
    Q_OBJECT

  public:
    enum ListIndex { kPatients = 0, kInvCodes = 1, kResearchers = 2, kEquipment = 3 };

    // opened: the local time the dialog counts as its start.
    CDescriptionDialog(const std::string& configPath, bool expSubFolder, UserPrompt& prompt,
                       const LocalTime& opened, QWidget* parent = nullptr);

    // Valid after the dialog was accepted.
    const RecordingDescription& Description() const { return description_; }

    QComboBox& ListBox(ListIndex list) { return *boxes_[list]; }
    const RememberedList& List(ListIndex list) const { return lists_[list]; }
    QComboBox& SexBox() { return *sex_; }
    QSpinBox& DayBox() { return *day_; }
    QComboBox& MonthBox() { return *month_; }
    QSpinBox& YearBox() { return *year_; }
    QLineEdit& NameBox() { return *name_; }
    QString DateAndTimeText() const;
    // Commits the text typed in a list box, as losing the focus does.
    void CommitTyped(ListIndex list);
    // Chooses an item of a list's drop-down.
    void ChooseItem(ListIndex list, int index);

  public slots:
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Fill(ListIndex list);
    bool PassesRule(QLineEdit& field);
    void LoadPatient(int index);
    void SavePatient();
    void MarkModified();
    PatientDetails Details() const;

    ProfileFile config_;
    bool expSubFolder_;
    UserPrompt& prompt_;
    LocalTime opened_;
    std::array<RememberedList, 4> lists_;
    std::array<QComboBox*, 4> boxes_{};
    QComboBox* sex_ = nullptr;
    QSpinBox* day_ = nullptr;
    QComboBox* month_ = nullptr;
    QSpinBox* year_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* dateTime_ = nullptr;
    bool patientChosen_ = false;
    bool modified_ = false;
    bool filling_ = false;
    RecordingDescription description_;
};

}  // namespace ondrix
