/*
 * Serves the frame's configuration commands: the settings sheet, opening and saving configuration
 * files, and loading electrode names. The settings sheet is made on first use from page factories
 * and kept until a configuration is opened or this object is destroyed. The colour pages report
 * Applied through the colorsApplied hook. Opening a configuration loads the settings, discards the
 * sheet, reloads the hardware panel and shows any load notices. The names loader calls back into
 * ShowNewLabels once new labels are in place.
 */
#include "shell/ConfigurationCommands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/UserPrompt.h"
#include "recording/NewFileDialogs.h"
#include "session/AcquisitionSession.h"
#include "settings/ElectrodeNames.h"
#include "settings/LabelTable.h"
#include "shell/AcquisitionPage.h"
#include "shell/CHardwarePanel.h"
#include "shell/ColorPageTexts.h"
#include "shell/ColorsPage.h"
#include "shell/GeneralPage.h"
#include "shell/OffsetsPage.h"
#include "shell/RemoteControlPage.h"
#include "shell/SettingsTexts.h"
#include "shell/ShellTexts.h"
#include "shell/StreamingPage.h"
#include "shell/TriggerViewPage.h"
#include "shell/ViewArea.h"
#include "widgets/ChannelGrid.h"
#include "widgets/ElectrodeNamesLoader.h"

namespace ondrix {

// The loader is given asking_'s members, not the asking argument, which has been moved from. Its
// callback runs ShowNewLabels on this object.
ConfigurationCommands::ConfigurationCommands(QWidget& window, WindowPlacementHook& placement,
                                             ProgramSettings& settings, AcquisitionSession& session,
                                             Asking asking, std::unique_ptr<LabelTable>& labels,
                                             ViewArea& views, Hooks hooks)
    : window_(window),
      placement_(placement),
      settings_(settings),
      session_(session),
      asking_(std::move(asking)),
      labels_(labels),
      views_(views),
      hooks_(std::move(hooks)),
      namesLoader_(std::make_unique<ElectrodeNamesLoader>(asking_.labelFiles, asking_.prompt,
                                                          labels_, [this] { ShowNewLabels(); })) {}

// Going through DestroySettingsSheet keeps the order of prompt first, then sheet, at shutdown too.
ConfigurationCommands::~ConfigurationCommands() {
    DestroySettingsSheet();
}

// ---- the settings sheet ------------------------------------------------------------

void ConfigurationCommands::ShowSettings(bool running) {
    // The sheet and its dialogs are made on the first call only. Later calls show the same sheet,
    // with the pages' edits kept.
    if (sheet_ == nullptr) {
        sheet_ = std::make_unique<SettingsSheet>(&window_, SettingsPages());
        if (asking_.sheetDialogs) sheetDialogs_ = asking_.sheetDialogs(*sheet_);
    }
    // The running flag is passed on every call, since a run may have started or stopped since the
    // last showing.
    sheet_->ShowSheet(running);
}

std::vector<SettingsSheet::PageFactory> ConfigurationCommands::SettingsPages() {
    return {
        {SettingsTexts::kGeneralCaption,
         [this] {
             // The General page browses with the sheet's own file dialogs when the sheetDialogs
             // hook supplied them, else with the frame's.
             NewFileDialogs& browse =
                 sheetDialogs_.files != nullptr ? *sheetDialogs_.files : asking_.files;
             // GeneralPage gets SaveSettingsNow as a callback, so it can save the settings at
             // once.
             return new GeneralPage(settings_, SheetPrompt(), browse,
                                    [this] { return SaveSettingsNow(); });
         }},
        {SettingsTexts::kAcquisitionCaption, [this] { return new AcquisitionPage(settings_); }},
        {ColorPageTexts::kColorsCaption, [this] { return ColorPage<ColorsPage>(); }},
        {ColorPageTexts::kTriggerViewCaption, [this] { return ColorPage<TriggerViewPage>(); }},
        {ColorPageTexts::kOffsetsCaption, [this] { return ColorPage<OffsetsPage>(); }},
        {SettingsTexts::kStreamingCaption,
         [this] {
             return new StreamingPage(settings_, SheetPrompt(),
                                      [this] { session_.ApplyStreamSettings(); });
         }},
        {SettingsTexts::kRemoteCaption,
         [this] {
             return new RemoteControlPage(settings_, SheetPrompt(), [this] {
                 if (hooks_.remoteControlChanged) hooks_.remoteControlChanged();
             });
         }},
    };
}

// The same fallback applies to the prompt: the sheet's own prompt if it has one, else the frame's.
UserPrompt& ConfigurationCommands::SheetPrompt() {
    return sheetDialogs_.prompt != nullptr ? *sheetDialogs_.prompt : asking_.prompt;
}

// A page of colours: what it applies reaches every view and grid at once.
template <typename Page>
SettingsPage* ConfigurationCommands::ColorPage() {
    auto* page = new Page(settings_, asking_.colorChooser);
    // window_ is the connection's context, so the connection ends when the window is destroyed.
    // colorsApplied is called without a null check.
    QObject::connect(page, &Page::Applied, &window_, [this] { hooks_.colorsApplied(); });
    return page;
}

void ConfigurationCommands::DestroySettingsSheet() {
    // Its prompt may be the sheet's child: it goes first.
    sheetDialogs_ = SheetDialogs{};
    sheet_.reset();
}

void ConfigurationCommands::SetAcquisitionRunning(bool running) {
    if (sheet_ != nullptr) sheet_->SetAcquisitionRunning(running);
}

// What closing the window saves, without waiting for it.
ProgramSettings::SaveReport ConfigurationCommands::SaveSettingsNow() {
    // The panel's settings go into settings_ first, so SaveOnExit writes them too.
    if (hardwarePanel_ != nullptr) settings_.SaveHardwarePanel(hardwarePanel_->Model().Settings());
    return settings_.SaveOnExit(session_.UpdateShownStates(), labels_.get(), &placement_);
}

// ---- configuration files -------------------------------------------------------------

void ConfigurationCommands::OpenConfiguration() {
    const QString title =
        QString(ShellTexts::kOpenConfigTitle).arg(QString::fromStdString(settings_.ConfigPath));
    QFileDialog dialog(&window_, title,
                       QFileInfo(QString::fromStdString(settings_.ConfigPath)).absolutePath(),
                       ShellTexts::kConfigFilters);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("cfg");
    // A cancel, or an accept with no file selected, changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    // AnyFile lets the user name a file that does not exist. Any answer but Yes returns without
    // loading anything.
    if (!QFileInfo::exists(path)) {
        const PromptAnswer answer = asking_.prompt.Ask(
            QString("%1\nThis file does not exist.\nCreate the file?").arg(path).toStdString(),
            title.toStdString(), PromptButtons::YesNo, PromptIcon::Question);
        if (answer != PromptAnswer::Yes) return;
    }
    settings_.OpenConfiguration(path.toStdString(), session_.ChannelStateMap(), labels_,
                                &placement_);
    // Its next opening shows the values just loaded.
    DestroySettingsSheet();
    // The panel is reloaded before the notices are shown, so it already shows the new values
    // behind the prompt.
    ReinitHardwarePanel();
    ShowLoadNotices();
}

void ConfigurationCommands::ShowLoadNotices() {
    const LoadNotices notices = settings_.TakeLoadNotices();
    if (notices.empty()) return;
    std::string text = ShellTexts::kLoadNoticesIntro;
    for (const std::string& notice : notices) text += "\n" + notice;
    asking_.prompt.Show(text, ShellTexts::kLoadNoticesCaption, PromptIcon::Information);
}

void ConfigurationCommands::ReinitHardwarePanel() {
    if (hardwarePanel_ == nullptr) return;
    // loaded starts as the panel's current settings, and LoadHardwarePanel then fills it from the
    // configuration just opened.
    HardwarePanelSettings loaded = hardwarePanel_->Model().Settings();
    settings_.LoadHardwarePanel(loaded);
    hardwarePanel_->ApplySettings(loaded);
    hardwarePanel_->SetLabels(labels_.get());
    hardwarePanel_->SetMode(session_.Engine().speedMode.mode);
    // The grids are refreshed last, after the panel has its new settings, labels and mode.
    hooks_.refreshGrids();
}

void ConfigurationCommands::SaveConfigurationAs() {
    const QString title =
        QString(ShellTexts::kSaveConfigTitle).arg(QString::fromStdString(settings_.ConfigPath));
    QFileDialog dialog(&window_, title,
                       QFileInfo(QString::fromStdString(settings_.ConfigPath)).absolutePath(),
                       ShellTexts::kConfigFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("cfg");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveConfigurationTo(dialog.selectedFiles().first().toStdString());
}

void ConfigurationCommands::SaveConfigurationTo(const std::string& path) {
    // With no panel, a nullptr goes to the save instead of the default panel built here.
    const HardwarePanelSettings panel =
        hardwarePanel_ != nullptr ? hardwarePanel_->Model().Settings() : HardwarePanelSettings{};
    const ProgramSettings::SaveReport report =
        settings_.SaveConfigurationAs(path, session_.UpdateShownStates(), labels_.get(),
                                      &placement_, hardwarePanel_ != nullptr ? &panel : nullptr);
    // The user is told only when the save failed. A successful save shows nothing.
    if (!report.Saved()) asking_.prompt.Show(report.text, report.caption, report.icon);
}

// ---- electrode names -------------------------------------------------------------------

void ConfigurationCommands::LoadElectrodeNames() {
    // Names are loaded for at most ElectrodeNames::kMaxChannels channels.
    namesLoader_->Load(&window_, ElectrodeNames::kMaxChannels);
}

void ConfigurationCommands::ShowNewLabels() {
    if (hardwarePanel_ != nullptr) {
        hardwarePanel_->SetLabels(labels_.get());
        hardwarePanel_->Grid().update();
    }
    // The running flag is read once and used both for the views and for deciding whether to
    // rebuild the channel list.
    const bool running = session_.Engine().running;
    views_.ShowNewLabels(running);
    // A rebuilt list starts its channels' rings afresh: not in the middle of a
    // run. The list takes the labels at its next rebuild then.
    if (!running) session_.RebuildChannelList(ListChange::Layout);
}

}  // namespace ondrix
