#pragma once

#include <QString>
#include <functional>

#include "shell/SettingsPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ondrix {

class ProgramSettings;
class UserPrompt;

// "Streaming": the signal stream on the lab network (on or off, its name and
// scope, read at the next Go) and the query of the marker streams to follow.
// Stores into the program settings only at Apply. Window thread only.
class StreamingPage : public SettingsPage {
    Q_OBJECT

  public:
    // `changed`: called after an Apply that changed any of the four settings,
    // so that the session follows them.
    StreamingPage(ProgramSettings& settings, UserPrompt& prompt, std::function<void()> changed,
                  QWidget* parent = nullptr);

    QString Caption() const override;
    bool Apply() override;
    // A name or query that would be refused keeps the page current.
    bool Leave() override;

    // What the operator typed, without blanks around; an empty name is the
    // program's own.
    QString Name() const;
    QString Query() const;

    QCheckBox* PublishBox() const { return publish_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* ScopeBox() const { return scope_; }
    QLabel* ScopeNote() const { return scopeNote_; }
    QLineEdit* MarkersEdit() const { return markers_; }

  private:
    // False, with a message and the field focused, when a field would be refused.
    bool Check();

    ProgramSettings& settings_;
    UserPrompt& prompt_;
    std::function<void()> changed_;
    QCheckBox* publish_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* scope_ = nullptr;
    QLabel* scopeNote_ = nullptr;
    QLineEdit* markers_ = nullptr;
};

}  // namespace ondrix
