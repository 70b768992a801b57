/*
 * Builds the "Streaming" settings page with two groups, the outgoing stream (publish box, name,
 * scope) and the marker query, loaded from ProgramSettings at construction. Edits only emit
 * Changed; nothing reaches the settings until Apply. Check guards both Leave and Apply: it refuses
 * a name holding control or separator characters and a non-empty query that
 * lsl::StreamQuery::Parse rejects. It warns through UserPrompt and focuses the field. Apply writes
 * the trimmed values back, putting the default name in place of an empty one, and calls the
 * changed callback only when a stored value differs.
 */
#include "shell/StreamingPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "lsl/StreamQuery.h"
#include "platform/UserPrompt.h"
#include "settings/ProgramSettings.h"
#include "shell/SettingsTexts.h"

namespace ondrix {

namespace {

// Control characters would break the stream's description and the queries
// that name it.
bool HoldsControl(const QString& text) {
    // Other_Control covers characters such as tab and newline; the Unicode line and paragraph
    // separators belong to separate categories, so they are tested on their own.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

}  // namespace

StreamingPage::StreamingPage(ProgramSettings& settings, UserPrompt& prompt,
                             std::function<void()> changed, QWidget* parent)
    : SettingsPage(parent), settings_(settings), prompt_(prompt), changed_(std::move(changed)) {
    setObjectName("StreamingPage");
    auto* layout = new QVBoxLayout(this);

    auto* outlet = new QGroupBox(SettingsTexts::kOutletGroup, this);
    auto* outletLayout = new QVBoxLayout(outlet);
    publish_ = new QCheckBox(SettingsTexts::kPublish, outlet);
    publish_->setObjectName("publishBox");
    // LslOutlet is stored as an integer, and any non-zero value counts as on.
    publish_->setChecked(settings_.LslOutlet != 0);
    outletLayout->addWidget(publish_);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(settings_.LslName), outlet);
    name_->setObjectName("streamNameEdit");
    // The placeholder shows the default name, which is exactly what Apply stores when the field is
    // left empty.
    name_->setPlaceholderText(ProgramSettings::kDefaultStreamName);
    form->addRow(SettingsTexts::kStreamName, name_);
    scope_ = new QComboBox(outlet);
    scope_->setObjectName("scopeBox");
    for (const char* choice : SettingsTexts::kScopeChoices) scope_->addItem(choice);
    // A stored scope outside the choices is clamped instead of leaving the box without a
    // selection; e.g. with three choices a stored 7 selects index 2 and -1 selects 0.
    scope_->setCurrentIndex(std::clamp(settings_.LslScope, 0, scope_->count() - 1));
    form->addRow(SettingsTexts::kStreamScope, scope_);
    outletLayout->addLayout(form);
    // Kept as a member because its visibility follows the scope box.
    scopeNote_ = Note(SettingsTexts::kScopeNetwork, outlet);
    scopeNote_->setObjectName("scopeNote");
    outletLayout->addWidget(scopeNote_);
    outletLayout->addWidget(Note(SettingsTexts::kOutletAtGo, outlet));
    layout->addWidget(outlet);

    auto* markers = new QGroupBox(SettingsTexts::kMarkersGroup, this);
    auto* markersLayout = new QVBoxLayout(markers);
    auto* markersForm = new QFormLayout;
    markers_ = new QLineEdit(QString::fromStdString(settings_.LslMarkers), markers);
    markers_->setObjectName("markerQueryEdit");
    markers_->setPlaceholderText(SettingsTexts::kMarkersPlaceholder);
    markersForm->addRow(SettingsTexts::kFollowMarkers, markers_);
    markersLayout->addLayout(markersForm);
    markersLayout->addWidget(Note(SettingsTexts::kMarkersHint, markers));
    layout->addWidget(markers);
    layout->addStretch(1);

    // The note is there while a scope beyond this machine is chosen.
    auto showScopeNote = [this] { scopeNote_->setVisible(scope_->currentIndex() > 0); };
    // Run once now, so a saved non-local scope shows the note before the box ever changes.
    showScopeNote();
    connect(scope_, &QComboBox::currentIndexChanged, this, [this, showScopeNote] {
        showScopeNote();
        emit Changed();
    });
    // clicked and textEdited fire only on operator action, not on setChecked here or on setText in
    // Apply, so loading and applying emit no Changed.
    connect(publish_, &QCheckBox::clicked, this, &StreamingPage::Changed);
    connect(name_, &QLineEdit::textEdited, this, &StreamingPage::Changed);
    connect(markers_, &QLineEdit::textEdited, this, &StreamingPage::Changed);
}

QString StreamingPage::Caption() const {
    return SettingsTexts::kStreamingCaption;
}

QString StreamingPage::Name() const {
    // trimmed drops whitespace at both ends, e.g. "  EEG \n" becomes "EEG"; inner spaces stay.
    return name_->text().trimmed();
}

QString StreamingPage::Query() const {
    return markers_->text().trimmed();
}

bool StreamingPage::Check() {
    // The check runs on the trimmed name, so a newline at either end is stripped rather than
    // refused; only inner ones refuse.
    if (HoldsControl(Name())) {
        prompt_.Show(SettingsTexts::kNameControl, SettingsTexts::kStreamingCaption,
                     PromptIcon::Warning);
        name_->setFocus();
        return false;
    }
    const QString query = Query();
    // An empty query means no marker stream is followed, and it passes without parsing.
    if (!query.isEmpty() && !lsl::StreamQuery::Parse(query.toStdString())) {
        // The refused query is quoted in the message through %1.
        prompt_.Show(QString(SettingsTexts::kBadMarkerQuery).arg(query).toStdString(),
                     SettingsTexts::kStreamingCaption, PromptIcon::Warning);
        markers_->setFocus();
        return false;
    }
    return true;
}

bool StreamingPage::Leave() {
    return Check();
}

bool StreamingPage::Apply() {
    if (!Check()) return false;
    QString name = Name();
    if (name.isEmpty()) name = ProgramSettings::kDefaultStreamName;
    // The fields are rewritten with the trimmed and defaulted texts, so the page shows what is
    // stored.
    name_->setText(name);
    markers_->setText(Query());

    const int32_t outlet = publish_->isChecked() ? 1 : 0;
    const std::string storedName = name.toStdString();
    const int32_t scope = scope_->currentIndex();
    const std::string query = Query().toStdString();
    // Compared before the assignments below; after them every value equals its setting and changed
    // would always be false.
    const bool changed = outlet != settings_.LslOutlet || storedName != settings_.LslName ||
                         scope != settings_.LslScope || query != settings_.LslMarkers;
    settings_.LslOutlet = outlet;
    settings_.LslName = storedName;
    settings_.LslScope = scope;
    settings_.LslMarkers = query;
    // changed_ may be empty, and an Apply that changed nothing calls nothing.
    if (changed && changed_) changed_();
    return true;
}

}  // namespace ondrix
