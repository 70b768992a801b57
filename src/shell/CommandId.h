/*
 * Numeric ids of the frame's commands. They key the command table's rows, the state map built from
 * those rows and FindCommand. The table is checked at compile time so that no id appears on two
 * rows.
 */
#pragma once

namespace ondrix {

// Command ids of the menu, toolbar and accelerators.
enum CommandId : int {
    kCmdNew = 57600,
    kCmdOpen = 57601,
    kCmdClose = 57602,
    kCmdOpenConfiguration = 32804,
    kCmdSaveConfigurationAs = 32805,
    kCmdShowRecordingFolder = 32809,
    kCmdExportBids = 32810,
    kCmdExit = 57665,
    kCmdToolbar = 59392,
    kCmdStatusBar = 59393,
    kCmdNewOscilloscope = 32782,
    kCmdNewSnapshot = 32798,
    kCmdTile = 32776,
    kCmdCascade = 57650,
    kCmdDockAndCascadeAll = 32791,
    kCmdGo = 32777,
    kCmdTest = 32779,
    kCmdPause = 32793,
    kCmdWriteDisable = 32795,
    kCmdManualWrite = 32796,
    kCmdSettings = 32781,
    kCmdLoadElectrodeNames = 32792,
    kCmdMatlabExport = 32800,
    kCmdHelp = 32808,
    kCmdAbout = 57664,
    kCmdResetSplitter = 57634,
};

}  // namespace ondrix
