#include "shell/CommandTable.h"

#include <array>

#include "shell/CommandId.h"

namespace ondrix {

namespace {

constexpr const char* kFile = "&File";
constexpr const char* kView = "&View";
constexpr const char* kWindow = "&Window";
constexpr const char* kRun = "&Run";
constexpr const char* kOptions = "&Options";
constexpr const char* kHelp = "&Help";

constexpr std::array<CommandSpec, 24> kCommands = {{
    {kCmdNew, kFile, "&New\tCtrl+N", nullptr, true, {"Ctrl+N", nullptr}, false, false},
    {kCmdOpen, kFile, "&Open...\tCtrl+O", nullptr, true, {"Ctrl+O", nullptr}, false, true},
    {kCmdClose, kFile, "Close", nullptr, true, {nullptr, nullptr}, false, false},
    {kCmdOpenConfiguration,
     kFile,
     "Open Configuration",
     nullptr,
     false,
     {nullptr, nullptr},
     false,
     false},
    {kCmdSaveConfigurationAs,
     kFile,
     "Save Configuration As...",
     nullptr,
     false,
     {nullptr, nullptr},
     false,
     false},
    {kCmdExit, kFile, "E&xit", nullptr, false, {nullptr, nullptr}, false, false},
    {kCmdToolbar, kView, "&Toolbar", nullptr, false, {nullptr, nullptr}, true, false},
    {kCmdStatusBar, kView, "&Status Bar", nullptr, false, {nullptr, nullptr}, true, false},
    {kCmdNewOscilloscope,
     kWindow,
     "New Oscilloscope",
     nullptr,
     true,
     {nullptr, nullptr},
     false,
     false},
    {kCmdNewSnapshot, kWindow, "New Shapshot", nullptr, true, {nullptr, nullptr}, false, true},
    {kCmdTile, kWindow, "Tile", nullptr, false, {nullptr, nullptr}, false, false},
    {kCmdCascade, kWindow, "Cascade", nullptr, false, {nullptr, nullptr}, false, false},
    {kCmdDockAndCascadeAll,
     kWindow,
     "Dock and Cascade All",
     nullptr,
     false,
     {nullptr, nullptr},
     false,
     false},
    {kCmdGo, kRun, "Go", nullptr, true, {nullptr, nullptr}, true, false},
    {kCmdTest, kRun, "Test", nullptr, false, {nullptr, nullptr}, false, false},
    {kCmdPause, kRun, "Pause", nullptr, true, {nullptr, nullptr}, true, false},
    {kCmdWriteDisable,
     kRun,
     "Write disabe",
     "disable writing to the file",
     true,
     {nullptr, nullptr},
     true,
     false},
    {kCmdManualWrite, kRun, "Manual Write", "Record", true, {nullptr, nullptr}, true, false},
    {kCmdSettings, kOptions, "Settins", nullptr, true, {nullptr, nullptr}, false, true},
    {kCmdLoadElectrodeNames,
     kOptions,
     "Load Electrode Names",
     nullptr,
     false,
     {nullptr, nullptr},
     false,
     true},
    {kCmdMatlabExport, kOptions, "MatlabExport", nullptr, true, {nullptr, nullptr}, false, true},
    {kCmdHelp, kHelp, "Ondrix Help", nullptr, true, {"F1", nullptr}, false, false},
    {kCmdAbout, kHelp, "&About Ondrix...", nullptr, false, {nullptr, nullptr}, false, false},
    {kCmdResetSplitter, nullptr, nullptr, nullptr, false, {"Ctrl+C", "Ctrl+Ins"}, false, false},
}};

}  // namespace

std::span<const CommandSpec> Commands() {
    return kCommands;
}

const CommandSpec* FindCommand(int id) {
    for (const CommandSpec& command : kCommands) {
        if (command.id == id) return &command;
    }
    return nullptr;
}

}  // namespace ondrix
