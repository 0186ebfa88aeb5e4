// given_file.cpp - loading a data file named on the command line or dropped
// on the window.
//
// Unlike a file chosen in the dialog, which has just been seen to exist, a
// given file may be missing or unreadable; that gets a box and nothing else,
// so the samples, the lower pane and the view stay as they were.
#include "given_file.h"

#include "commands.h"
#include "data_file.h"
#include "state.h"

static void load_given_file(plat_window window, FILE *file)
{
    // The boxes of a refused file, and the fatal box of a display array that
    // cannot be had, run modal loops, which may deliver a drop.
    state.busy++;
    if (load_opened_file(file, state.sample_count, window, state.samples))
        show_plain_copy(window);
    state.busy--;
}

void open_command_line_file(plat_window window)
{
    int named = 0;
    FILE *file = plat_open_argument_file(&named);
    if (named)
        load_given_file(window, file);
}

void take_dropped_file(plat_window window, plat_wparam drop)
{
    if (state.busy) {
        plat_release_drop(drop);
        return;
    }
    load_given_file(window, plat_open_dropped_file(drop));
}
