#pragma once

#include <span>

namespace ondrix {

// One command of the frame: where it shows and how it is reached.
struct CommandSpec {
    int id;
    const char* menu;  // top-level menu, nullptr: accelerator only
    const char* text;  // menu text; "\t" separates the shortcut shown
    const char* tip;   // toolbar tip, nullptr: the menu text
    bool toolbar;
    const char* shortcuts[2];  // key sequences, nullptr when none
    bool checkable;
    // The window this command opens is not built yet: shown, never enabled.
    bool pending;
};

// Every command, in menu order.
std::span<const CommandSpec> Commands();
const CommandSpec* FindCommand(int id);

}  // namespace ondrix
