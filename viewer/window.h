// window.h - the main window: message routing, the menu bar and the
// viewer's entry function.
#ifndef VIEWER_WINDOW_H
#define VIEWER_WINDOW_H

#include "platform.h"

// Exit status when the main window cannot be created.
constexpr int CREATE_FAILED_STATUS = -1;

// The main window's message handler: runs the message's handler, then the
// platform's default processing (whose result it returns) for every message
// but the destruction, which returns 0.
plat_result main_window_proc(plat_window window, plat_msg_id msg, plat_wparam wparam,
                             plat_lparam lparam);

// Sets up the cursors, the window class, the main window and its menu bar,
// shows the window and runs the message loop; the result is the process's
// exit status (the quit message's code after a normal end).
int viewer_main(plat_instance instance, int show);

#endif
