#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ondrix {

// "OscView settings": the view's name, refresh period and save-on-close.
class OscSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // How the dialog was left.
    enum Outcome {
        Cancelled = 0,
        Ok = 1,
        LoadDefault = 1033,
        SaveAsDefault = 1034,
        SaveNow = 1035
    };

    struct Fields {
        std::string name;
        int timerMs = 20;
        bool saveOnClose = false;
    };

    OscSettingsDialog(const Fields& fields, QWidget* parent = nullptr);

    // The fields as validated when the dialog closed with Ok, SaveAsDefault or SaveNow.
    const Fields& Result() const { return fields_; }

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* TimerEdit() const { return timer_; }
    QCheckBox* SaveOnCloseBox() const { return saveOnClose_; }
    QPushButton* Button(int outcome) const;
    // A click on the button of that outcome.
    void Press(int outcome);

  private:
    bool Validate();

    Fields fields_;
    QLineEdit* name_;
    QLineEdit* timer_;
    QCheckBox* saveOnClose_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* loadDefault_;
    QPushButton* saveAsDefault_;
    QPushButton* saveNow_;
};

}  // namespace ondrix
