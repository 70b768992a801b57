#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/ProgramSettings.h"
#include "shell/SettingsSheet.h"

class QWidget;

namespace ondrix {

class AcquisitionSession;
class CHardwarePanel;
class ColorChooser;
class ElectrodeNamesLoader;
class LabelFileDialog;
class LabelTable;
class NewFileDialogs;
class UserPrompt;
class ViewArea;
class WindowPlacementHook;

// What the settings sheet asks and browses through, so that its boxes and the
// folder browser open over it rather than over the disabled frame. The sheet
// goes after them.
struct SheetDialogs {
    std::unique_ptr<UserPrompt> prompt;
    std::unique_ptr<NewFileDialogs> files;
};
// Builds them over the sheet given.
using SheetDialogsFactory = std::function<SheetDialogs(QWidget& sheet)>;

// The configuration's commands: Open and Save Configuration, the settings
// sheet, Load Electrode Names and the labels they give, and the save made at
// exit. Window thread only.
class ConfigurationCommands {
  public:
    // What the commands ask and browse through; none is owned.
    struct Asking {
        UserPrompt& prompt;
        // The folder browser of the General page.
        NewFileDialogs& files;
        // One chooser for every colour page: its custom colours last the whole run.
        ColorChooser& colorChooser;
        LabelFileDialog& labelFiles;
        // Empty: the sheet asks through `prompt` and `files`.
        SheetDialogsFactory sheetDialogs;
    };
    struct Hooks {
        // Colours were applied: every view and grid takes them.
        std::function<void()> colorsApplied;
        // The hardware grid shows the selection again.
        std::function<void()> refreshGrids;
        // The remote control settings changed: the server follows them.
        std::function<void()> remoteControlChanged;
    };

    // `labels`: the channel labels, which loading replaces.
    ConfigurationCommands(QWidget& window, WindowPlacementHook& placement,
                          ProgramSettings& settings, AcquisitionSession& session, Asking asking,
                          std::unique_ptr<LabelTable>& labels, ViewArea& views, Hooks hooks);
    ~ConfigurationCommands();

    // The hardware panel, once built; null without hardware.
    void AttachHardwarePanel(CHardwarePanel* panel) { hardwarePanel_ = panel; }
    ElectrodeNamesLoader& NamesLoader() { return *namesLoader_; }

    void OpenConfiguration();
    void SaveConfigurationAs();
    // Save Configuration As once its dialog has chosen the path.
    void SaveConfigurationTo(const std::string& path);
    void ShowSettings(bool running);
    void LoadElectrodeNames();
    // "Save Program settings Now": the save made at exit, at once.
    ProgramSettings::SaveReport SaveSettingsNow();
    // One box listing what the last loads changed in the configuration.
    void ShowLoadNotices();

    // Null until the first Settings command, and again after Open
    // Configuration.
    SettingsSheet* Sheet() const { return sheet_.get(); }
    void DestroySettingsSheet();
    // Acquisition may start or stop while the sheet is shown.
    void SetAcquisitionRunning(bool running);

  private:
    // The sheet's pages in tab order; a page is added here.
    std::vector<SettingsSheet::PageFactory> SettingsPages();
    // What the pages ask through: over the sheet when it has its own.
    UserPrompt& SheetPrompt();
    template <typename Page>
    SettingsPage* ColorPage();
    void ReinitHardwarePanel();
    // New labels: the hardware grid, the live views' grids and traces, and
    // the channel list show them.
    void ShowNewLabels();

    QWidget& window_;
    WindowPlacementHook& placement_;
    ProgramSettings& settings_;
    AcquisitionSession& session_;
    Asking asking_;
    std::unique_ptr<LabelTable>& labels_;
    ViewArea& views_;
    Hooks hooks_;
    CHardwarePanel* hardwarePanel_ = nullptr;
    std::unique_ptr<ElectrodeNamesLoader> namesLoader_;
    std::unique_ptr<SettingsSheet> sheet_;
    // Declared after the sheet: they go first.
    SheetDialogs sheetDialogs_;
};

}  // namespace ondrix
