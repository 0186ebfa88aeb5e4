// given_file.h - a data file given to the viewer other than through the open
// dialog: named on the command line, or dropped on the window.
#ifndef VIEWER_GIVEN_FILE_H
#define VIEWER_GIVEN_FILE_H

#include "platform.h"

// Loads the file named on the command line, if any, as a file chosen in the
// open dialog is loaded; a file that cannot be opened or read gets the
// "cannot open" box and leaves the viewer as it was.
void open_command_line_file(plat_window window);
// The drop message: loads the first dropped file the same way, unless a
// command or another given file is under way (their dialog or box is up),
// in which case the drop is released untaken.
void take_dropped_file(plat_window window, plat_wparam drop);

#endif
