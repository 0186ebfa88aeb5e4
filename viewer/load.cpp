// load.cpp - loading a data file into the viewer's state: chosen in the open
// dialog, named on the command line or dropped on the window; the boxes of a
// refused file, and showing what was loaded.
//
// No file ends the viewer, whatever its name, content or size: a file that
// cannot be opened, that is not a regular file, that is malformed or whose
// arrays the heap refuses gets its box, and the samples, the lower pane and
// the view stay as they were.
#include "load.h"

#include <cstdio>

#include "data_file.h"
#include "sample_array.h"
#include "state.h"
#include "texts.h"

// The box that refuses a file read with `result` (not READ_OK); a read
// error, which looks to the reading like a file that ends early, is told
// apart by the stream's error flag.
static const char *refusal(read_result result, bool read_error)
{
    switch (result) {
    case READ_BAD_FORMAT: return read_error ? TEXT_CANNOT_OPEN_FILE : TEXT_BAD_DATA_FILE;
    case READ_NOT_A_FILE: return TEXT_CANNOT_OPEN_FILE;
    default: return TEXT_CANNOT_ALLOCATE;
    }
}

// Reads the open `file` (null: it could not be opened) and closes it.  On
// success the samples and a copy of them for the lower pane replace the old
// arrays together, from the first sample on; otherwise a box owned by
// `owner` says why and nothing changes.  The old samples are held while the
// new ones are read, so a file whose arrays would fit only once they are
// released is refused for memory.  True when the samples were replaced.
static bool load_file(std::FILE *file, plat_window owner)
{
    const char *refused = TEXT_CANNOT_OPEN_FILE;
    int count = 0;
    float *fresh = nullptr, *copy = nullptr;
    if (file) {
        const read_result result = read_data_file(file, DATA_FILE_BLOCK, &count, &fresh);
        const bool read_error = std::ferror(file) != 0;
        std::fclose(file);
        refused = result == READ_OK ? nullptr : refusal(result, read_error);
    }
    if (!refused && !(copy = new_sample_array(count))) {
        free_sample_array(fresh);
        refused = TEXT_CANNOT_ALLOCATE;
    }
    if (refused) {
        plat_message_box(owner, TEXT_ERROR_RU, refused);
        return false;
    }
    copy_samples(copy, fresh, count);
    release_arrays();
    state.samples = fresh;
    state.display = copy;
    state.sample_count = count;
    // Back to the first sample, one a column, at once: a scroll request
    // handled inside the dialog's loop may have moved past the end of a
    // shorter new file.
    state.scroll_pos = 0;
    state.zoom_level = 0;
    return true;
}

bool open_data_file(plat_window owner)
{
    // A window destroyed inside the dialog's loop takes the loading with it,
    // whatever the dialog answered.
    if (!plat_choose_file(owner, state.file_name, FILE_NAME_SIZE) || state.destroyed)
        return false;
    return load_file(plat_open_file(state.file_name), owner);
}

void show_from_start(plat_window window)
{
    state.scroll_pos = 0;
    state.zoom_level = 0;
    summarise_panes();
    plat_invalidate(window);
    plat_set_scroll_pos(window, state.scroll_pos);
}

// --- a file given on the command line or dropped -----------------------------

static void load_given_file(plat_window window, std::FILE *file)
{
    // The boxes of a refused file run modal loops, which may deliver a drop.
    state.busy++;
    if (load_file(file, window))
        show_from_start(window);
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
