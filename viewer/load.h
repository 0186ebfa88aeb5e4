// load.h - loading a data file into the viewer's state: chosen in the open
// dialog, named on the command line or dropped on the window; and showing
// what was loaded.
#ifndef VIEWER_LOAD_H
#define VIEWER_LOAD_H

#include "platform.h"

// Lets the user choose a data file and loads it.  `state.file_name` is the
// dialog's initial name and receives the chosen path.  A loaded file
// replaces `state.samples` and `state.sample_count`, and `state.display`
// with a copy of them; the old arrays are released.  A cancelled dialog, a
// destruction of the window inside it, and a refused file (a box owned by
// `owner` says why: it cannot be opened or is no regular file, it is
// malformed, or its arrays cannot be had) change nothing.  True when a file
// was loaded.
bool open_data_file(plat_window owner);
// Shows what the arrays hold from the first sample on, one a column: both
// panes summarised afresh, the view repainted and the scroll box at its
// start.
void show_from_start(plat_window window);

// Loads the file named on the command line, if any, as a file chosen in the
// open dialog is loaded, and refuses it the same way.
void open_command_line_file(plat_window window);
// The drop message: loads the first dropped file the same way, unless a
// command or another given file is under way (their dialog or box is up),
// in which case the drop is released untaken.
void take_dropped_file(plat_window window, plat_wparam drop);

#endif
