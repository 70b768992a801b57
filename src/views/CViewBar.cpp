/*
 * Builds a view's control panel once, keeps the view's settings in settings_, and copies the
 * fields the trace window reads while it draws into the shared LiveViewState. A control's signal
 * writes settings_ and then either calls Relayout or posts a message to the trace thread through
 * PostTrace, which drops the message when TraceInbox returns null. Grid changes are posted to the
 * panel's own inbox and come back through OnMessage, which redraws both grids and relayouts. Load
 * fills settings_ from a profile section and pushes it to the controls with Exchange. Save first
 * takes the window placement from the trace window, then writes the section.
 */
#include "views/CViewBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <variant>

#include "dsp/DisplayFilterTable.h"
#include "platform/Overloaded.h"
#include "settings/ProfileText.h"
#include "settings/ProgramSettings.h"
#include "views/BipolarDialog.h"
#include "views/CTraceWnd.h"
#include "views/LiveViewState.h"
#include "views/OscSettingsDialog.h"
#include "views/SpinButtons.h"
#include "views/TraceLayout.h"
#include "views/ViewColors.h"
#include "views/ViewTexts.h"
#include "widgets/ChannelGrid.h"

namespace ondrix {

// kind_ is handed to every ViewSettingsStore Load and Save, so it decides which keys this panel
// reads and writes.
CViewBar::CViewBar(ViewContext context, ViewSettingsStore::Kind kind, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      kind_(kind),
      state_(std::make_shared<LiveViewState>()) {
    setWindowTitle(ViewTexts::kPanelTitle);
    // The controls must exist before anything else runs, because the lambdas connected in
    // BuildControls use the widget members and state_.
    BuildControls();
    // The trace window draws with the configured colours from its first
    // block, not only after the first change of selection.
    if (context_.settings != nullptr) state_->PublishColors(ViewColors::From(*context_.settings));
}

CViewBar::~CViewBar() {
    // The inbox's handler calls OnMessage on this panel, and detaching it here runs before any
    // member is destroyed.
    inbox_.Detach();
}

void CViewBar::BuildControls() {
    auto* grid = new QGridLayout(this);
    displayGrid_ = new ChannelGrid(this);
    referenceGrid_ = new ChannelGrid(this);
    displayGrid_->UseColors(context_.settings);
    referenceGrid_->UseColors(context_.settings);
    displayGrid_->setObjectName("displayGrid");
    referenceGrid_->setObjectName("referenceGrid");
    for (ChannelGrid* g : {displayGrid_, referenceGrid_}) {
        g->setMinimumSize(200, 90);
        g->Initialise(false);
        // A grid change is posted to the panel's inbox rather than handled at once, so the redraw
        // and relayout run later from OnMessage; the grid's int argument is ignored.
        connect(g, &ChannelGrid::Notify, this,
                [this](int) { inbox_.Post(msg::SelectionChanged{}); });
    }
    // The grids get pointers into settings_.displayMap and settings_.referenceMap, so Relayout
    // builds from the selection held in settings_.
    displayGrid_->UseSelection(settings_.displayMap.data());
    referenceGrid_->UseSelection(settings_.referenceMap.data());
    grid->addWidget(new QLabel(ViewTexts::kDisplay, this), 0, 0);
    grid->addWidget(displayGrid_, 1, 0, 4, 1);
    grid->addWidget(new QLabel(ViewTexts::kReference, this), 0, 1);
    grid->addWidget(referenceGrid_, 1, 1, 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* side = new QGridLayout;
    closeButton_ = new QPushButton(ViewTexts::kClose, this);
    closeButton_->setObjectName("close");
    closeButton_->setFixedWidth(24);
    trigger_ = new QCheckBox(ViewTexts::kTrigger, this);
    bipolar_ = new QCheckBox(ViewTexts::kBipolar, this);
    // The box starts disabled; FillPairList and Exchange enable it only while settings_.pairs is
    // not empty.
    bipolar_->setEnabled(false);
    pairList_ = new QTreeWidget(this);
    pairList_->setHeaderLabels({ViewTexts::kTitleColumn});
    pairList_->setRootIsDecorated(false);
    pairList_->setMinimumHeight(60);
    side->addWidget(trigger_, 0, 0);
    side->addWidget(bipolar_, 0, 1);
    side->addWidget(closeButton_, 0, 2);
    side->addWidget(pairList_, 1, 0, 1, 3);

    auto* filters = new QGroupBox(ViewTexts::kFilters, this);
    auto* filterGrid = new QGridLayout(filters);
    lowPass_ = new QComboBox(filters);
    highPass_ = new QComboBox(filters);
    for (const char* name : DisplayFilterTable::LowPassNames()) lowPass_->addItem(name);
    for (const char* name : DisplayFilterTable::HighPassNames()) highPass_->addItem(name);
    filterGrid->addWidget(new QLabel(ViewTexts::kLowPass, filters), 0, 0);
    filterGrid->addWidget(lowPass_, 0, 1);
    filterGrid->addWidget(new QLabel(ViewTexts::kHighPass, filters), 1, 0);
    filterGrid->addWidget(highPass_, 1, 1);
    side->addWidget(filters, 2, 0, 1, 3);

    auto* scales = new QGridLayout;
    scale_ = new QLineEdit(this);
    bpScale_ = new QLineEdit(this);
    scale_->setObjectName("scale");
    bpScale_->setObjectName("bpScale");
    scaleSpin_ = new SpinButtons(this);
    bpScaleSpin_ = new SpinButtons(this);
    scaleUnit_ = new QLabel("uV", this);
    bpScaleUnit_ = new QLabel("uV", this);
    scales->addWidget(new QLabel(ViewTexts::kScale, this), 0, 0);
    scales->addWidget(scale_, 0, 1);
    scales->addWidget(scaleSpin_, 0, 2);
    scales->addWidget(scaleUnit_, 0, 3);
    scales->addWidget(new QLabel(ViewTexts::kScale, this), 1, 0);
    scales->addWidget(bpScale_, 1, 1);
    scales->addWidget(bpScaleSpin_, 1, 2);
    scales->addWidget(bpScaleUnit_, 1, 3);
    side->addLayout(scales, 3, 0, 1, 3);
    extras_ = new QGridLayout;
    side->addLayout(extras_, 4, 0, 1, 3);
    settingsButton_ = new QPushButton(ViewTexts::kSettingsButton, this);
    settingsButton_->setObjectName("settings");
    settingsButton_->setFixedWidth(24);
    side->addWidget(settingsButton_, 5, 2);
    side->setRowStretch(1, 1);
    grid->addLayout(side, 0, 2, 5, 1);

    // Without a frame mailbox the close button does nothing; otherwise the frame is asked to close
    // the view with this panel's id.
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        if (context_.frame != nullptr) {
            context_.frame->Post(msg::CloseView{context_.id});
        }
    });
    connect(trigger_, &QCheckBox::clicked, this, [this](bool on) {
        settings_.showTrigger = on;
        state_->showTrigger = on;
        Relayout();
    });
    // Only settings_ changes here; Relayout passes showBipolar into TraceLayout::Build, and that
    // is how the trace window learns of it.
    connect(bipolar_, &QCheckBox::clicked, this, [this](bool on) {
        settings_.showBipolar = on;
        Relayout();
    });
    // The row index follows FillPairList's order, so row 0 is the add-new item and row r is pair
    // r-1.
    connect(pairList_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenPair(pairList_->indexOfTopLevelItem(item)); });
    // A filter change updates settings_ and the shared state and names the filter kind to the
    // trace thread; the layout is not rebuilt.
    connect(lowPass_, &QComboBox::activated, this, [this](int index) {
        settings_.lowPass = index;
        state_->lowPass = index;
        PostTrace(msg::DisplayFilterChanged{msg::FilterKind::LowPass});
    });
    connect(highPass_, &QComboBox::activated, this, [this](int index) {
        settings_.highPass = index;
        state_->highPass = index;
        PostTrace(msg::DisplayFilterChanged{msg::FilterKind::HighPass});
    });
    // Text is applied only on Enter; text typed without Enter stays in the box until Exchange
    // writes the stored value back.
    connect(scale_, &QLineEdit::returnPressed, this,
            [this] { ApplyEdit(kScaleEdit, scale_->text()); });
    connect(bpScale_, &QLineEdit::returnPressed, this,
            [this] { ApplyEdit(kBpScaleEdit, bpScale_->text()); });
    connect(scaleSpin_, &SpinButtons::Step, this, [this](int step) { OnScaleSpin(false, step); });
    connect(bpScaleSpin_, &SpinButtons::Step, this, [this](int step) { OnScaleSpin(true, step); });
    connect(settingsButton_, &QPushButton::clicked, this, &CViewBar::OpenSettings);
    // The list is filled last because FillPairList also sets the enabled state of bipolar_, which
    // must already exist.
    FillPairList();
}

QWidget* CViewBar::Control(int id) const {
    switch (id) {
        case kDisplayGrid:
            return displayGrid_;
        case kReferenceGrid:
            return referenceGrid_;
        case kCloseButton:
            return closeButton_;
        case kTriggerBox:
            return trigger_;
        case kBipolarBox:
            return bipolar_;
        case kPairList:
            return pairList_;
        case kLowPassList:
            return lowPass_;
        case kHighPassList:
            return highPass_;
        case kScaleEdit:
            return scale_;
        case kScaleSpin:
            return scaleSpin_;
        case kScaleUnit:
            return scaleUnit_;
        case kBpScaleEdit:
            return bpScale_;
        case kBpScaleSpin:
            return bpScaleSpin_;
        case kBpScaleUnit:
            return bpScaleUnit_;
        case kSettingsButton:
            return settingsButton_;
        default:
            // Ids without a member field are found by a child whose object name is the id in
            // decimal, for example kLengthEdit looks for a child named "1020"; the result is null
            // when no such child exists.
            return findChild<QWidget*>(QString::number(id));
    }
}

// The pointers are borrowed and kept for Relayout and OpenPair, so the tables must outlive the
// panel or be replaced; states serves as both the enable mask and the values.
void CViewBar::SetChannelSet(const LabelTable* labels, const uint8_t* states, int pins,
                             int extras) {
    labels_ = labels;
    states_ = states;
    for (ChannelGrid* g : {displayGrid_, referenceGrid_}) {
        g->SetEnableMask(states);
        g->SetValues(states);
        g->SetLabels(labels);
    }
    SetChannelCounts(pins, extras);
}

// Any positive extras count gives the grids one extra row, so 1 and 8 extra channels lay out the
// same.
void CViewBar::SetChannelCounts(int pins, int extras) {
    pins_ = pins;
    extras_count_ = extras;
    for (ChannelGrid* g : {displayGrid_, referenceGrid_})
        g->SetLayout(-1, pins, extras > 0 ? 1 : 0);
}

void CViewBar::RedrawGrids() {
    displayGrid_->Redraw();
    referenceGrid_->Redraw();
}

// The layout is built from both selection maps, the pairs and showBipolar. The counts are cached
// for NDisplay, NReference and NBipolar. The layout is published before msg::Relayout is posted,
// so the trace thread finds the new layout when it handles the message. The settings pointer is
// dereferenced here without a null check.
void CViewBar::Relayout() {
    ChannelSet set;
    set.labels = labels_;
    set.available = states_;
    set.active = states_;
    set.count = pins_;
    set.exg = extras_count_ > 0;
    TraceLayout layout;
    layout.Build(settings_.displayMap.data(), settings_.referenceMap.data(), settings_.pairs,
                 settings_.showBipolar, set);
    nDisplay_ = layout.NDisplay();
    nReference_ = layout.NReference();
    nBipolar_ = layout.NBipolar();
    state_->Publish(layout, ViewColors::From(*context_.settings));
    PostTrace(msg::Relayout{});
}

void CViewBar::ColorsChanged() {
    state_->PublishColors(ViewColors::From(*context_.settings));
}

// SelectionChanged is the only handled message: the grids are redrawn first, then the trace layout
// is rebuilt from the new selection.
void CViewBar::OnMessage(const PanelMessage& message) {
    std::visit(Overloaded{[this](const msg::SelectionChanged&) {
                   RedrawGrids();
                   Relayout();
               }},
               message);
}

// Activation goes to the frame only when both a frame mailbox and a trace inbox exist; the caption
// message is posted either way and dropped by PostTrace when there is no trace inbox.
void CViewBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (context_.frame != nullptr && TraceInbox() != nullptr) {
        context_.frame->Post(msg::ViewActivated{true, context_.id});
    }
    PostTrace(msg::Caption{true, false});
}

void CViewBar::PostTrace(const TraceMessage& message) {
    if (TraceMailbox* trace = TraceInbox()) trace->Post(message);
}

// On a refused value the user hears a beep, the box gets focus back and shows the restore text.
void CViewBar::Beep(QLineEdit* edit, const QString& restore) {
    QApplication::beep();
    edit->setFocus();
    edit->setText(restore);
}

ScaleValue CViewBar::CurrentScale(bool bipolar) const {
    return bipolar ? ScaleValue{settings_.bpScale, settings_.bpScaleUnit, settings_.bpScaleCounts}
                   : ScaleValue{settings_.scale, settings_.scaleUnit, settings_.scaleCounts};
}

void CViewBar::StoreScale(bool bipolar, const ScaleValue& v) {
    if (bipolar) {
        settings_.bpScale = v.value;
        settings_.bpScaleUnit = v.unit;
        settings_.bpScaleCounts = v.counts;
    } else {
        settings_.scale = v.value;
        settings_.scaleUnit = v.unit;
        settings_.scaleCounts = v.counts;
    }
}

// ScaleRules::Spin steps the value, unit and counts together in v. When it refuses, the box is
// reset from the stored scale. When it accepts, Exchange refreshes only that scale's edit and unit
// label, but it still copies every shared field into state_.
void CViewBar::OnScaleSpin(bool bipolar, int step) {
    ScaleValue v = CurrentScale(bipolar);
    QLineEdit* edit = bipolar ? bpScale_ : scale_;
    if (!ScaleRules::Spin(step, v)) {
        Beep(edit, QString::fromStdString(
                       ScaleRules::Format(bipolar ? settings_.bpScale : settings_.scale)));
        return;
    }
    StoreScale(bipolar, v);
    Exchange(true, bipolar ? kBpScaleEdit : kScaleEdit);
}

// Ids other than the two scale edits return false without a beep. A parse failure or a refusal by
// ScaleRules::Enter beeps and puts the formatted value back; settings_ changes only on success.
bool CViewBar::ApplyEdit(int id, const QString& text) {
    if (id != kScaleEdit && id != kBpScaleEdit) return false;
    const bool bipolar = id == kBpScaleEdit;
    ScaleValue v = CurrentScale(bipolar);
    const auto parsed = ScaleRules::Parse(text.toStdString());
    if (!parsed || !ScaleRules::Enter(*parsed, v)) {
        Beep(bipolar ? bpScale_ : scale_, QString::fromStdString(ScaleRules::Format(v.value)));
        return false;
    }
    StoreScale(bipolar, v);
    Exchange(true, id);
    return true;
}

void CViewBar::OnNavigationKey(int) {}

// An id below zero means every control. Reading from the controls covers only the trigger, bipolar
// and filter controls, because the scales reach settings_ through ApplyEdit and OnScaleSpin. Both
// directions end by copying the scale counts, trigger and filters into state_.
void CViewBar::Exchange(bool toControls, int id) {
    const bool all = id < 0;
    if (!toControls) {
        if (all || id == kTriggerBox) settings_.showTrigger = trigger_->isChecked();
        if (all || id == kBipolarBox) settings_.showBipolar = bipolar_->isChecked();
        if (all || id == kLowPassList) settings_.lowPass = lowPass_->currentIndex();
        if (all || id == kHighPassList) settings_.highPass = highPass_->currentIndex();
    } else {
        if (all || id == kTriggerBox) trigger_->setChecked(settings_.showTrigger);
        if (all || id == kBipolarBox) {
            bipolar_->setChecked(settings_.showBipolar);
            bipolar_->setEnabled(!settings_.pairs.empty());
        }
        if (all || id == kLowPassList) lowPass_->setCurrentIndex(settings_.lowPass);
        if (all || id == kHighPassList) highPass_->setCurrentIndex(settings_.highPass);
        if (all || id == kScaleEdit) {
            scale_->setText(QString::fromStdString(ScaleRules::Format(settings_.scale)));
            scaleUnit_->setText(ScaleRules::UnitText(settings_.scaleUnit));
        }
        if (all || id == kBpScaleEdit) {
            bpScale_->setText(QString::fromStdString(ScaleRules::Format(settings_.bpScale)));
            bpScaleUnit_->setText(ScaleRules::UnitText(settings_.bpScaleUnit));
        }
    }
    // What the trace window reads while it draws.
    state_->scaleCounts = settings_.scaleCounts;
    state_->bpScaleCounts = settings_.bpScaleCounts;
    state_->showTrigger = settings_.showTrigger;
    state_->lowPass = settings_.lowPass;
    state_->highPass = settings_.highPass;
}

// Row 0 is always the add-new item and pair i sits at row i+1; OpenPair relies on this order.
void CViewBar::FillPairList() {
    pairList_->clear();
    new QTreeWidgetItem(pairList_, QStringList{ViewTexts::kAddNew});
    for (const BipolarPair& pair : settings_.pairs) {
        new QTreeWidgetItem(pairList_, QStringList{QString::fromStdString(pair.Name())});
    }
    bipolar_->setEnabled(!settings_.pairs.empty());
}

// Valid rows run from 0 to the pair count, so with 2 pairs rows 0 to 2 open the dialog and row 3
// is ignored. Accepting row 0 appends a pair and turns bipolar display on. Accepting row r
// replaces pair r-1. kRemove erases pair r-1 only for r above 0. Whatever the outcome, the list,
// the bipolar box and the layout are refreshed.
void CViewBar::OpenPair(int row) {
    if (row < 0 || row > static_cast<int>(settings_.pairs.size())) return;
    BipolarDialog::Inputs in;
    in.states = states_;
    in.count = pins_;
    in.exg = extras_count_ > 0;
    in.labels = labels_;
    in.settings = context_.settings;
    in.exists = row > 0;
    if (row > 0) in.pair = settings_.pairs[row - 1];
    BipolarDialog dialog(in, this);
    // The context's runPairDialog hook, when set, runs the dialog in place of exec.
    const int result = context_.runPairDialog ? context_.runPairDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        if (row == 0) {
            settings_.pairs.push_back(dialog.Pair());
            settings_.showBipolar = true;
        } else {
            settings_.pairs[row - 1] = dialog.Pair();
        }
    } else if (result == BipolarDialog::kRemove && row > 0) {
        // "Bipolar" keeps its tick; it is only disabled with no pair left.
        settings_.pairs.erase(settings_.pairs.begin() + (row - 1));
    }
    FillPairList();
    Exchange(true, kBipolarBox);
    Relayout();
}

// The caption is the section, a space and the view name, with the file title in brackets and no
// space before them once captionWithFile_ is set; an empty title shows kNoFile. Example: section
// "A" and name "B" give "A B" or "A B[title]".
QString CViewBar::TraceCaption() const {
    QString caption =
        QString::fromStdString(context_.section) + " " + QString::fromStdString(settings_.name);
    if (captionWithFile_) {
        const QString title = context_.fileTitle ? context_.fileTitle() : QString();
        caption += "[" + (title.isEmpty() ? QString(ViewTexts::kNoFile) : title) + "]";
    }
    return caption;
}

// captionWithFile_ only ever turns on, so a later SetCaption(false) keeps the file part.
void CViewBar::SetCaption(bool withFile) {
    captionWithFile_ = captionWithFile_ || withFile;
    if (CTraceWnd* trace = TraceWindow()) trace->SetCaption(TraceCaption());
}

void CViewBar::OpenSettings() {
    OscSettingsDialog dialog({settings_.name, settings_.timerMs, settings_.saveOnClose}, this);
    const int outcome = dialog.exec();
    const auto& f = dialog.Result();
    ApplySettingsOutcome(outcome, f.name, f.timerMs, f.saveOnClose);
}

// LoadDefault reloads the whole default section and ignores the dialog's fields. Ok, SaveAsDefault
// and SaveNow apply the fields, and any other outcome changes nothing. The refresh period is
// posted to the trace thread only when it actually changed. SaveNow writes to the view's own
// section.
void CViewBar::ApplySettingsOutcome(int outcome, const std::string& name, int timerMs,
                                    bool saveOnClose) {
    switch (outcome) {
        case OscSettingsDialog::LoadDefault:
            Load(true, ViewSettingsStore::kDefaultSection);
            update();
            return;
        case OscSettingsDialog::Ok:
        case OscSettingsDialog::SaveAsDefault:
        case OscSettingsDialog::SaveNow:
            break;
        default:
            return;
    }
    settings_.name = name;
    settings_.saveOnClose = saveOnClose;
    if (timerMs != settings_.timerMs) {
        settings_.timerMs = timerMs;
        PostTrace(msg::RefreshPeriod{timerMs});
    }
    SetCaption(true);
    if (outcome == OscSettingsDialog::SaveAsDefault) Save(ViewSettingsStore::kDefaultSection);
    if (outcome == OscSettingsDialog::SaveNow) Save();
}

// An explicit section wins; otherwise a nonzero WinLoadInd picks the view's own section, and zero
// picks the default section.
std::string CViewBar::SectionOrRule(std::string_view section) const {
    if (!section.empty()) return std::string(section);
    if (context_.settings->WinLoadInd != 0) return context_.section;
    return ViewSettingsStore::kDefaultSection;
}

ProfileText CViewBar::ReadFile() const {
    return context_.settings->File().Load();
}

// A partial load skips the pair list, the placement and the selection refresh, but still pushes
// settings_ to the controls. The placement is applied only when the load succeeded, while Exchange
// runs even after a failure, so the controls show whatever settings_ holds afterwards.
bool CViewBar::Load(bool full, std::string_view section) {
    const std::string name = SectionOrRule(section);
    const ProfileText file = ReadFile();
    const bool ok = ViewSettingsStore::Load(file, name, kind_, full, settings_);
    if (full) {
        FillPairList();
        if (ok) {
            if (CTraceWnd* trace = TraceWindow()) {
                trace->Place(settings_.docked, settings_.dockedRect, settings_.floatingRect);
            }
        }
    }
    Exchange(true);
    if (full && ok) OnMessage(msg::SelectionChanged{});
    return ok;
}

// With no section given this always writes the view's own section, without Load's WinLoadInd rule.
// The placement comes from the trace window when there is one; otherwise the placement already in
// settings_ is written. The file text is read, the section written into it and the whole text
// stored, and the result is false if either step fails.
bool CViewBar::Save(std::string_view section) {
    const std::string name = section.empty() ? context_.section : std::string(section);
    if (CTraceWnd* trace = TraceWindow()) {
        settings_.docked = trace->Docked();
        settings_.dockedRect = trace->DockedRect();
        settings_.floatingRect = trace->FloatingRect();
    }
    ProfileFile file = context_.settings->File();
    ProfileText text = file.Load();
    if (!ViewSettingsStore::Save(text, name, kind_, settings_)) return false;
    return file.Store(text);
}

}  // namespace ondrix
