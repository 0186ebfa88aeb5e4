// commands.h - the menu commands: opening a data file, closing the window
// and the three transforms.
#ifndef VIEWER_COMMANDS_H
#define VIEWER_COMMANDS_H

#include "platform.h"

// Menu command ids, delivered as the whole first parameter of the command
// message.
enum {
    CMD_OPEN = 0,
    CMD_EXIT = 1,
    CMD_HARTLEY = 2,
    CMD_POWER_SPECTRUM = 3,
    CMD_PHASE_SPECTRUM = 4
};

// Runs the menu command whose id is `command`; other values do nothing.
void run_command(plat_window window, plat_wparam command);

#endif
