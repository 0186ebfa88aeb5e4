// load.h - loading a data file into the viewer's state: chosen in the open
// dialog, named on the command line or dropped on the window; and showing
// what was loaded.
#ifndef VIEWER_LOAD_H
#define VIEWER_LOAD_H

#include "platform.h"

// Lets the user choose a data file and loads it.  `state.file_name` is the
// dialog's initial name and receives the chosen path.  A cancelled dialog
// changes nothing.  A loaded file replaces `state.samples` (the old array is
// released) and `state.sample_count`.  A file that is not a valid data file,
// or whose reading runs out of memory while old samples are held, is refused
// with a message box and changes nothing.  A file that cannot be opened, a
// negative count, or an array the heap refuses while no samples are held,
// ends the process after a message box owned by `owner`.
void open_data_file(plat_window owner);
// Shows the samples as loaded, from the first sample on: the lower pane a
// fresh copy of them (the earlier one released), the view repainted.  After
// the window's destruction inside the loading, it only releases what was
// read since, leaving both arrays absent.
void show_plain_copy(plat_window window);

// Loads the file named on the command line, if any, as a file chosen in the
// open dialog is loaded; a file that cannot be opened or read gets the
// "cannot open" box and leaves the viewer as it was.
void open_command_line_file(plat_window window);
// The drop message: loads the first dropped file the same way, unless a
// command or another given file is under way (their dialog or box is up),
// in which case the drop is released untaken.
void take_dropped_file(plat_window window, plat_wparam drop);

#endif
