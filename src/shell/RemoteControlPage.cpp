/*
 * Edits the remote-control settings on one page of the settings sheet: a checkbox, an address
 * field, a port spin box, and a read-only token field with a button that makes a new token. The
 * constructor fills the widgets from ProgramSettings and copies the stored digest into tokenHash_.
 * MakeToken replaces that digest and shows the plain token once. Check validates the address, and
 * when the server is enabled on a non-loopback address it requires a digest. Leave and Apply both
 * run Check first, and only Apply writes the values back and reports a change.
 */
#include "shell/RemoteControlPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "control/ControlServer.h"
#include "platform/UserPrompt.h"
#include "settings/ProgramSettings.h"
#include "shell/SettingsTexts.h"

namespace ondrix {

RemoteControlPage::RemoteControlPage(ProgramSettings& settings, UserPrompt& prompt,
                                     std::function<void()> changed, QWidget* parent)
    : SettingsPage(parent),
      settings_(settings),
      prompt_(prompt),
      changed_(std::move(changed)),
      tokenHash_(settings.ControlTokenHash) {
    setObjectName("RemoteControlPage");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(SettingsTexts::kRemoteGroup, this);
    auto* groupLayout = new QVBoxLayout(group);
    enable_ = new QCheckBox(SettingsTexts::kRemoteEnable, group);
    enable_->setObjectName("remoteEnableBox");
    // ControlEnabled is an integer, so any nonzero value shows as checked.
    enable_->setChecked(settings_.ControlEnabled != 0);
    groupLayout->addWidget(enable_);

    auto* form = new QFormLayout;
    address_ = new QLineEdit(QString::fromStdString(settings_.ControlAddress), group);
    address_->setObjectName("remoteAddressEdit");
    address_->setPlaceholderText(ProgramSettings::kDefaultControlAddress);
    // Twice the advance of the widest dotted quad, so a full IPv4 address fits with room to spare.
    address_->setMaximumWidth(address_->fontMetrics().horizontalAdvance("255.255.255.255") * 2);
    form->addRow(SettingsTexts::kRemoteAddress, address_);
    port_ = new QSpinBox(group);
    port_->setObjectName("remotePortBox");
    // 0 is the lowest value, and the special value text makes the box show "any free port" instead
    // of 0.
    port_->setRange(0, 65535);
    port_->setSpecialValueText(SettingsTexts::kRemoteAnyPort);
    port_->setValue(settings_.ControlPort);
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance(SettingsTexts::kRemoteAnyPort) *
                           2);
    form->addRow(SettingsTexts::kRemotePort, port_);
    auto* tokenRow = new QHBoxLayout;
    token_ = new QLineEdit(group);
    token_->setObjectName("remoteTokenEdit");
    // The field is filled only by MakeToken; otherwise it shows the placeholder that ShowTokenRow
    // chooses.
    token_->setReadOnly(true);
    tokenRow->addWidget(token_, 1);
    newToken_ = new QPushButton(SettingsTexts::kRemoteNewToken, group);
    newToken_->setObjectName("remoteNewTokenButton");
    tokenRow->addWidget(newToken_);
    form->addRow(SettingsTexts::kRemoteToken, tokenRow);
    groupLayout->addLayout(form);
    tokenHint_ = Note(SettingsTexts::kRemoteTokenHint, group);
    tokenHint_->setObjectName("remoteTokenHint");
    // The hint stays hidden until MakeToken shows it for a freshly made token.
    tokenHint_->hide();
    groupLayout->addWidget(tokenHint_);
    groupLayout->addWidget(Note(SettingsTexts::kRemoteHint, group));
    layout->addWidget(group);
    layout->addStretch(1);
    // Here the token field is empty and the hint hidden, so the placeholder tells whether a digest
    // is already stored.
    ShowTokenRow();

    // These connections raise Changed so the sheet enables its Apply button; textEdited fires for
    // typing only, not for the setText in Apply.
    connect(enable_, &QCheckBox::clicked, this, &RemoteControlPage::Changed);
    connect(address_, &QLineEdit::textEdited, this, &RemoteControlPage::Changed);
    connect(port_, &QSpinBox::valueChanged, this, &RemoteControlPage::Changed);
    // A new token gives tokenHash_ a different digest, so the next Apply sees a change even if
    // nothing else was edited.
    connect(newToken_, &QPushButton::clicked, this, [this] {
        MakeToken();
        emit Changed();
    });
}

QString RemoteControlPage::Caption() const {
    return SettingsTexts::kRemoteCaption;
}

void RemoteControlPage::ShowTokenRow() {
    // Once a token has been made, the field holds its text and the placeholder is left alone.
    if (tokenHint_->isVisible() || !token_->text().isEmpty()) return;
    token_->setPlaceholderText(ControlConfig::IsHash(tokenHash_) ? SettingsTexts::kRemoteTokenSet
                                                                 : SettingsTexts::kRemoteTokenNone);
}

void RemoteControlPage::MakeToken() {
    const std::string token = ControlConfig::NewToken();
    // Only the digest survives in tokenHash_; the plain token exists only in the field's text.
    tokenHash_ = ControlConfig::HashOf(token);
    token_->setText(QString::fromStdString(token));
    // Selected so the operator can copy it at once.
    token_->selectAll();
    tokenHint_->show();
}

bool RemoteControlPage::Check() {
    const std::string address = address_->text().trimmed().toStdString();
    std::string error;
    if (!ControlConfig::Parse(address + ":0", error)) {
        // The message quotes the field's untrimmed text, and focus moves there so it can be
        // corrected.
        prompt_.Show(QString(SettingsTexts::kRemoteBadAddress).arg(address_->text()).toStdString(),
                     SettingsTexts::kRemoteCaption, PromptIcon::Warning);
        address_->setFocus();
        return false;
    }
    if (enable_->isChecked() && !ControlConfig::IsLoopback(address) &&
        !ControlConfig::IsHash(tokenHash_)) {
        prompt_.Show(SettingsTexts::kRemoteTokenNeeded, SettingsTexts::kRemoteCaption,
                     PromptIcon::Warning);
        newToken_->setFocus();
        return false;
    }
    return true;
}

bool RemoteControlPage::Leave() {
    return Check();
}

bool RemoteControlPage::Apply() {
    if (!Check()) return false;
    // Stored as 1 or 0 in the int32 setting.
    const int32_t enabled = enable_->isChecked() ? 1 : 0;
    const std::string address = address_->text().trimmed().toStdString();
    // The trimmed text is written back so the field shows what is stored; setText does not emit
    // textEdited, so this raises no Changed.
    address_->setText(QString::fromStdString(address));
    const int32_t port = port_->value();
    // Compared before the assignments below, so each new value is checked against the old setting.
    const bool changed = enabled != settings_.ControlEnabled ||
                         address != settings_.ControlAddress || port != settings_.ControlPort ||
                         tokenHash_ != settings_.ControlTokenHash;
    settings_.ControlEnabled = enabled;
    settings_.ControlAddress = address;
    settings_.ControlPort = port;
    settings_.ControlTokenHash = tokenHash_;
    // The callback may be empty, so it is tested before the call; it runs only when at least one
    // of the four values differed.
    if (changed && changed_) changed_();
    return true;
}

}  // namespace ondrix
