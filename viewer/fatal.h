// fatal.h - the fatal path of a menu command: a message box, then exit -1.
#ifndef VIEWER_FATAL_H
#define VIEWER_FATAL_H

#include "platform.h"

// Exit status after a fatal condition inside a command.
constexpr int FATAL_EXIT_STATUS = -1;

// Shows a box owned by `owner` with the specific message as its caption and
// "Ошибка" as its text, then ends the process with FATAL_EXIT_STATUS.
[[noreturn]] void fatal_error(plat_window owner, const char *caption);

#endif
