#pragma once

#include <QString>
#include <functional>
#include <string>

#include "shell/SettingsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ondrix {

class ProgramSettings;
class UserPrompt;

// "Remote control": whether experiment scripts may drive the recording over
// HTTP, the address and port the server listens on, and the token scripts
// from other computers must show (made here, shown once; only its digest is
// stored). Stores into the program settings only at Apply. Window thread
// only.
class RemoteControlPage : public SettingsPage {
    Q_OBJECT

  public:
    // `changed`: called after an Apply that changed any of its settings.
    RemoteControlPage(ProgramSettings& settings, UserPrompt& prompt, std::function<void()> changed,
                      QWidget* parent = nullptr);

    QString Caption() const override;
    bool Apply() override;
    // An address that would be refused keeps the page current.
    bool Leave() override;

    QCheckBox* EnableBox() const { return enable_; }
    QLineEdit* AddressEdit() const { return address_; }
    QSpinBox* PortBox() const { return port_; }
    QLineEdit* TokenEdit() const { return token_; }
    QPushButton* NewTokenButton() const { return newToken_; }

  private:
    // False, with a message and the field focused, when a field would be refused.
    bool Check();
    void MakeToken();
    void ShowTokenRow();

    ProgramSettings& settings_;
    UserPrompt& prompt_;
    std::function<void()> changed_;
    QCheckBox* enable_ = nullptr;
    QLineEdit* address_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* token_ = nullptr;
    QPushButton* newToken_ = nullptr;
    QLabel* tokenHint_ = nullptr;
    // The digest Apply stores: the stored one until a new token is made.
    std::string tokenHash_;
};

}  // namespace ondrix
