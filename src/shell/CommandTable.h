#pragma once

#include <array>
#include <span>
#include <string>

#include "shell/CommandStates.h"

namespace ondrix {

class CMainFrame;

// When a command is enabled or ticked, from what the idle handler gathers.
using CommandRule = bool (*)(const CommandInputs&);
// What a command does; the frame runs it only while the command is enabled.
using CommandHandler = void (CMainFrame::*)();

// One command of the frame: where it shows, how it is reached, what it does
// and when it is enabled and ticked. The frame builds its menus, toolbar,
// keys and dispatch from these rows alone.
struct CommandSpec {
    int id = 0;
    const char* menu = nullptr;  // top-level menu; nullptr: reached by its keys only
    const char* text = nullptr;  // menu text; "\t" separates the shortcut shown
    const char* tip = nullptr;   // toolbar tip; nullptr: the menu text
    // A freedesktop icon name; the tree's resources/icons/toolbar/NAME.svg
    // stands in where the desktop's theme has none.
    const char* icon = nullptr;
    std::array<const char*, 2> shortcuts{};  // key sequences; nullptr when none
    bool toolbar = false;                    // a button, in the order of the rows
    bool separatorBefore = false;            // in its menu
    CommandHandler handler = nullptr;
    CommandRule enabledWhen = nullptr;  // nullptr: always enabled
    CommandRule tickedWhen = nullptr;   // nullptr: no tick box
};

// Every command, in menu order.
std::span<const CommandSpec> Commands();
const CommandSpec* FindCommand(int id);
// The toolbar tip: the command's own, else its menu text without the
// mnemonic, the ellipsis and the shortcut shown.
std::string CommandTip(const CommandSpec& command);

}  // namespace ondrix
