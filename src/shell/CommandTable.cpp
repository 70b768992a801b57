/*
 * The frame's command table, one constant row per command, from which the frame builds its menus,
 * toolbar, keys and dispatch. The rules are lambdas without captures stored as function pointers,
 * and ComputeCommandStates evaluates them. RowsAreWhole checks the rows at compile time. Commands
 * hands out the table as a span, FindCommand looks up a row by id, and CommandTip derives a
 * toolbar tip from a row's menu text.
 */
#include "shell/CommandTable.h"

#include <string_view>

#include "shell/CMainFrame.h"
#include "shell/CommandId.h"

namespace ondrix {

namespace {

// Menu names carry a "&" mnemonic. RowsAreWhole compares menus by their text, not by pointer, when
// it checks separators.
constexpr const char* kFile = "&File";
constexpr const char* kView = "&View";
constexpr const char* kWindow = "&Window";
constexpr const char* kRun = "&Run";
constexpr const char* kOptions = "&Options";
constexpr const char* kHelp = "&Help";

// A row the frame could not build or run fails the build instead.
constexpr bool RowsAreWhole(std::span<const CommandSpec> rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const CommandSpec& row = rows[i];
        if (row.handler == nullptr) return false;
        if (row.menu != nullptr && (row.text == nullptr || *row.text == '\0')) return false;
        if (row.menu == nullptr && row.shortcuts[0] == nullptr) return false;
        if (row.toolbar && !row.icon) return false;
        // A separator parts two commands of one menu.
        if (row.separatorBefore && (row.menu == nullptr || i == 0 || rows[i - 1].menu == nullptr ||
                                    std::string_view(rows[i - 1].menu) != row.menu)) {
            return false;
        }
        // Comparing each row with every earlier one is quadratic, but it runs only once, at
        // compile time.
        for (size_t j = 0; j < i; ++j) {
            if (rows[j].id == row.id) return false;
        }
    }
    return true;
}

// The one rule for the commands that export the open file: a recording
// with records, acquisition stopped.
bool CanExportOpenFile(const CommandInputs& in) {
    // The BIDS export and Matlab export rows both use this rule, so they are always enabled
    // together.
    return in.fileOpen && !in.engine.running && in.fileHasRecords;
}

}  // namespace

// A friend of the frame: the rows name its private handlers.
std::span<const CommandSpec> Commands() {
    // The table is static constexpr, so the span Commands returns stays valid for the whole
    // program.
    static constexpr CommandSpec kCommands[] = {
        {
            .id = kCmdNew,
            .menu = kFile,
            .text = "&New\tCtrl+N",
            .icon = "document-new",
            .shortcuts = {"Ctrl+N"},
            .toolbar = true,
            .handler = &CMainFrame::OnNew,
            .enabledWhen =
                [](const CommandInputs& in) {
                    // New needs bound hardware, a stopped run and no file open.
                    return in.hardwareBound && !in.engine.running && !in.fileOpen;
                },
        },
        {
            .id = kCmdOpen,
            .menu = kFile,
            .text = "&Open...\tCtrl+O",
            .icon = "document-open",
            .shortcuts = {"Ctrl+O"},
            .toolbar = true,
            .handler = &CMainFrame::OnOpen,
            .enabledWhen =
                [](const CommandInputs& in) { return !in.engine.running && !in.fileOpen; },
        },
        {
            .id = kCmdClose,
            .menu = kFile,
            .text = "Close",
            .icon = "window-close",
            .toolbar = true,
            .handler = &CMainFrame::OnClose,
            .enabledWhen =
                [](const CommandInputs& in) { return !in.engine.running && in.fileOpen; },
        },
        {
            .id = kCmdExportBids,
            .menu = kFile,
            .text = "Export to BIDS...",
            .handler = &CMainFrame::OnExportBids,
            .enabledWhen = &CanExportOpenFile,
        },
        {
            .id = kCmdOpenConfiguration,
            .menu = kFile,
            .text = "Open Configuration",
            .separatorBefore = true,
            .handler = &CMainFrame::OnOpenConfiguration,
            .enabledWhen = [](const CommandInputs& in) { return !in.viewOpen; },
        },
        {
            .id = kCmdSaveConfigurationAs,
            .menu = kFile,
            .text = "Save Configuration As...",
            .handler = &CMainFrame::OnSaveConfigurationAs,
            .enabledWhen = [](const CommandInputs& in) { return !in.viewOpen; },
        },
        {
            .id = kCmdShowRecordingFolder,
            .menu = kFile,
            .text = "Show Recording Folder",
            .icon = "folder-open",
            .separatorBefore = true,
            .handler = &CMainFrame::OnShowRecordingFolder,
            .enabledWhen = [](const CommandInputs& in) { return in.dataFolderExists; },
        },
        {
            .id = kCmdExit,
            .menu = kFile,
            .text = "E&xit",
            .separatorBefore = true,
            .handler = &CMainFrame::OnExit,
        },
        {
            .id = kCmdToolbar,
            .menu = kView,
            .text = "&Toolbar",
            .handler = &CMainFrame::OnToggleToolbar,
            .tickedWhen = [](const CommandInputs& in) { return in.toolbarVisible; },
        },
        {
            .id = kCmdStatusBar,
            .menu = kView,
            .text = "&Status Bar",
            .handler = &CMainFrame::OnToggleStatusBar,
            .tickedWhen = [](const CommandInputs& in) { return in.statusBarVisible; },
        },
        {
            .id = kCmdNewOscilloscope,
            .menu = kWindow,
            .text = "New Oscilloscope",
            .icon = "utilities-system-monitor",
            .toolbar = true,
            .handler = &CMainFrame::OnNewOscilloscope,
            .enabledWhen =
                [](const CommandInputs& in) { return in.hardwareBound && !in.fileForReview; },
        },
        {
            .id = kCmdNewSnapshot,
            .menu = kWindow,
            .text = "New Shapshot",
            .icon = "camera-photo",
            .toolbar = true,
            .handler = &CMainFrame::OnNewSnapshot,
            .enabledWhen =
                [](const CommandInputs& in) {
                    // A snapshot needs an open file, or a running acquisition in triggered mode.
                    return in.fileOpen || (in.engine.running && in.engine.triggeredMode);
                },
        },
        {
            .id = kCmdTile,
            .menu = kWindow,
            .text = "Tile",
            .separatorBefore = true,
            .handler = &CMainFrame::OnTile,
        },
        {
            .id = kCmdCascade,
            .menu = kWindow,
            .text = "Cascade",
            .handler = &CMainFrame::OnCascade,
        },
        {
            .id = kCmdDockAndCascadeAll,
            .menu = kWindow,
            .text = "Dock and Cascade All",
            .handler = &CMainFrame::OnDockAndCascadeAll,
        },
        {
            .id = kCmdGo,
            .menu = kRun,
            .text = "Go",
            .icon = "media-playback-start",
            .toolbar = true,
            .handler = &CMainFrame::OnGo,
            .enabledWhen =
                [](const CommandInputs& in) {
                    // Go needs bound hardware, data already seen by the engine and no file open
                    // for review. Its tick shows that the run is on.
                    return in.hardwareBound && in.engine.dataSeen && !in.fileForReview;
                },
            .tickedWhen = [](const CommandInputs& in) { return in.engine.running; },
        },
        {
            .id = kCmdTest,
            .menu = kRun,
            .text = "Test",
            .handler = &CMainFrame::OnTest,
        },
        {
            .id = kCmdPause,
            .menu = kRun,
            .text = "Pause",
            .icon = "media-playback-pause",
            .toolbar = true,
            .handler = &CMainFrame::OnPause,
            .enabledWhen = [](const CommandInputs& in) { return in.engine.running; },
            .tickedWhen =
                [](const CommandInputs& in) {
                    // The tick shows as soon as a pause is requested, before the engine has
                    // actually paused.
                    return in.engine.paused || in.engine.pauseRequested;
                },
        },
        {
            .id = kCmdWriteDisable,
            .menu = kRun,
            .text = "Write disabe",
            .tip = "Write disable: records are not written to the file",
            .icon = "ondrix-write-disabled",
            .toolbar = true,
            .handler = &CMainFrame::OnWriteDisable,
            .enabledWhen = [](const CommandInputs& in) { return in.fileForWriting; },
            .tickedWhen =
                [](const CommandInputs& in) {
                    // Without a file open for writing the button is disabled and ticked, showing
                    // that nothing is written.
                    return !in.fileForWriting || in.engine.writeDisabled;
                },
        },
        {
            .id = kCmdManualWrite,
            .menu = kRun,
            .text = "Manual Write",
            .tip = "Manual Write: record to the file",
            .icon = "media-record",
            .toolbar = true,
            .handler = &CMainFrame::OnManualWrite,
            .enabledWhen = [](const CommandInputs& in) { return in.engine.running; },
            // Gated: writing unless paused; triggered: the free gate is open.
            .tickedWhen =
                [](const CommandInputs& in) {
                    // For example, in triggered mode a closed gate with an open request already
                    // ticks the button. In gated mode, a pause with a resume request ticks it too.
                    return in.engine.triggeredMode
                               ? in.engine.freeGateOpen || in.engine.gateOpenRequested
                               : !in.engine.paused || in.engine.resumeRequested;
                },
        },
        {
            .id = kCmdSettings,
            .menu = kOptions,
            .text = "Settins",
            .icon = "preferences-system",
            .toolbar = true,
            .handler = &CMainFrame::OnSettings,
        },
        {
            .id = kCmdLoadElectrodeNames,
            .menu = kOptions,
            .text = "Load Electrode Names",
            .handler = &CMainFrame::OnLoadElectrodeNames,
        },
        {
            .id = kCmdMatlabExport,
            .menu = kOptions,
            .text = "MatlabExport",
            .icon = "document-export",
            .toolbar = true,
            .handler = &CMainFrame::OnMatlabExport,
            .enabledWhen = &CanExportOpenFile,
        },
        {
            .id = kCmdHelp,
            .menu = kHelp,
            .text = "Ondrix Help",
            .icon = "help-contents",
            .shortcuts = {"F1"},
            .toolbar = true,
            .handler = &CMainFrame::OnHelp,
        },
        {
            .id = kCmdAbout,
            .menu = kHelp,
            .text = "&About Ondrix...",
            .handler = &CMainFrame::OnAbout,
        },
        {
            .id = kCmdResetSplitter,
            .shortcuts = {"Ctrl+C", "Ctrl+Ins"},
            .handler = &CMainFrame::ResetSplitter,
        },
    };
    // A row that breaks any rule in RowsAreWhole stops the build here.
    static_assert(RowsAreWhole(kCommands));
    return kCommands;
}

// Example: "&Open...\tCtrl+O" drops the "&" and stops at the tab, giving "Open...". The loop below
// then strips the dots to give "Open".
std::string CommandTip(const CommandSpec& command) {
    if (command.tip != nullptr) return command.tip;
    std::string tip;
    // A row with no text yields an empty tip.
    for (const char* c = command.text != nullptr ? command.text : ""; *c != '\0' && *c != '\t';
         ++c) {
        // Of "&&", the first "&" is kept because the next character is "&", and the second is
        // skipped, so "&&" comes out as one "&".
        if (*c == '&' && c[1] != '&') continue;
        tip += *c;
    }
    while (!tip.empty() && tip.back() == '.') tip.pop_back();
    return tip;
}

// A linear search over the table. An unknown id gives nullptr.
const CommandSpec* FindCommand(int id) {
    for (const CommandSpec& command : Commands()) {
        if (command.id == id) return &command;
    }
    return nullptr;
}

}  // namespace ondrix
