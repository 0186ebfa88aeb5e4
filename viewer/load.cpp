// load.cpp - loading a data file into the viewer's state: chosen in the open
// dialog, named on the command line or dropped on the window; the boxes of a
// refused file, the fatal ends, and showing what was loaded.
//
// Unlike a file chosen in the dialog, which has just been seen to exist, a
// given file (on the command line or dropped) may be missing or unreadable;
// that gets a box and nothing else, so the samples, the lower pane and the
// view stay as they were.
#include "load.h"

#include <cstdio>

#include "data_file.h"
#include "fatal.h"
#include "sample_array.h"
#include "state.h"
#include "texts.h"

// Reads the open `file` and closes it; replaces the samples on success.
// The boxes of a refused file are owned by `owner`; a read error, which
// looks to the reading like a file that ends early, is told apart and gets
// the box `read_error`.  True when the samples were replaced.
static bool load_file(std::FILE *file, plat_window owner, const char *read_error)
{
    int count = 0;
    float *fresh = nullptr;
    const read_result result = read_data_file(file, DATA_FILE_BLOCK, &count, &fresh);
    const bool unreadable = result == READ_BAD_FORMAT && std::ferror(file);
    std::fclose(file);
    if (unreadable) {
        plat_message_box(owner, TEXT_ERROR_RU, read_error);
        return false;
    }
    if (result == READ_OK) {
        free_sample_array(state.samples);
        state.samples = fresh;
        state.sample_count = count;
        return true;
    }
    if (result == READ_BAD_FORMAT) {
        plat_message_box(owner, TEXT_ERROR_RU, TEXT_BAD_DATA_FILE);
        return false;
    }
    // The old samples are held while the new ones are read, so that a
    // refused file leaves them in place; a file whose array would fit only
    // once they are released is refused for memory, not fatal.
    const bool refused = result == READ_NO_BUFFER || (result == READ_NO_ARRAY && state.samples);
    if (!refused)
        fatal_error(owner, TEXT_CANNOT_ALLOCATE);
    plat_message_box(owner, TEXT_ERROR_RU, TEXT_CANNOT_ALLOCATE);
    return false;
}

void open_data_file(plat_window owner)
{
    if (!plat_choose_file(owner, state.file_name, FILE_NAME_SIZE))
        return;
    std::FILE *file = std::fopen(state.file_name, "r");
    if (!file)
        fatal_error(owner, TEXT_CANNOT_OPEN_FILE);

    load_file(file, owner, TEXT_BAD_DATA_FILE);
}

void show_plain_copy(plat_window window)
{
    // The window was destroyed inside the loading's dialog or one of its
    // boxes: whatever the dialog answered, the loading ends here.  Samples
    // read after the destruction are released again, so the arrays stay as
    // the destruction left them, absent, and the quit message it posted
    // ends the program with 0.
    if (state.destroyed) {
        free_sample_array(state.samples);
        state.samples = nullptr;
        state.sample_count = 0;
        return;
    }
    free_sample_array(state.display);
    state.display = nullptr;
    drop_summary();
    // Back to the first sample, one a column, at once: a scroll request
    // handled inside the dialog's loop may have moved past the end of a
    // shorter new file, and the box of a failed allocation below runs a loop
    // of its own.
    state.scroll_pos = 0;
    state.zoom_level = 0;
    state.display = new_sample_array(state.sample_count);
    if (!state.display)
        fatal_error(window, TEXT_CANNOT_ALLOCATE);
    copy_samples(state.display, state.samples, state.sample_count);
    summarise_panes();
    plat_invalidate(window);
    plat_set_scroll_pos(window, state.scroll_pos);
}

// --- a file given on the command line or dropped -----------------------------

// Loads a file the platform opened (null: it could not be opened) as the
// dialog's choice is loaded, but a file that cannot be opened or read gets
// the "cannot open" box and changes nothing, without ending the process.
static void load_given_file(plat_window window, std::FILE *file)
{
    // The boxes of a refused file, and the fatal box of a display array that
    // cannot be had, run modal loops, which may deliver a drop.
    state.busy++;
    if (!file)
        plat_message_box(window, TEXT_ERROR_RU, TEXT_CANNOT_OPEN_FILE);
    else if (load_file(file, window, TEXT_CANNOT_OPEN_FILE))
        show_plain_copy(window);
    state.busy--;
}

void open_command_line_file(plat_window window)
{
    int named = 0;
    std::FILE *file = plat_open_argument_file(&named);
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
