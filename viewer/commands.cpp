// commands.cpp - the menu commands over the viewer's state: opening a data
// file, closing the window and the three transforms.
#include "commands.h"

#include "load.h"
#include "sample_array.h"
#include "state.h"
#include "texts.h"
#include "velkor.h"

// Loads a file, or keeps the current samples when the dialog is cancelled
// or the file refused, then shows the lower pane as a plain copy of the
// samples from the first sample on.  While the dialog runs, `display` is
// absent, so paints arriving from its modal loop draw nothing; its array is
// put aside meanwhile and takes the copy again when nothing was loaded, so
// that needs no memory.
static void open_command(plat_window window)
{
    float *kept = state.display;
    state.display = nullptr;
    drop_summary();
    const bool loaded = open_data_file(window);
    if (loaded || state.destroyed) {
        free_sample_array(kept);
        if (state.destroyed)
            return;
    } else {
        // A cancelled first dialog gives a present, empty display.
        state.display = kept ? kept : new_sample_array(state.sample_count);
        if (!state.display) {
            plat_message_box(window, TEXT_ERROR_RU, TEXT_CANNOT_ALLOCATE);
            if (state.destroyed)
                return;
        }
        copy_samples(state.display, state.samples, state.sample_count);
    }
    show_from_start(window);
}

// The Hartley transform of the samples in a new array that replaces the
// display only once the transform has succeeded, so a failure leaves the
// lower pane as it was.  False when the array or the library's scratch
// memory cannot be had.
static bool hartley_display(int n)
{
    float *fresh = new_sample_array(n);
    if (!fresh)
        return false;
    copy_samples(fresh, state.samples, n);
    if (fht(fresh, n) != 0) {
        free_sample_array(fresh);
        return false;
    }
    free_sample_array(state.display);
    state.display = fresh;
    return true;
}

// Every transform starts again from the samples, so repeating one gives the
// same picture.  When the memory for it cannot be had the lower pane keeps
// what it showed and the box says so; the library writes nothing into its
// output when it fails.  The spectra are not asked for below one sample,
// which they would not touch anyway.  With the display absent (a command
// delivered from the open dialog's loop) there is nothing to fill.
static void transform_command(plat_window window, plat_wparam command)
{
    if (!state.samples || !state.display)
        return;
    const int n = state.sample_count;
    bool done = true;
    switch (command) {
    case CMD_HARTLEY: done = hartley_display(n); break;
    case CMD_POWER_SPECTRUM:
        if (n >= 1)
            done = spectr_har(state.samples, state.display, n) == 0;
        break;
    case CMD_PHASE_SPECTRUM:
        if (n >= 1)
            done = argument_har(state.samples, state.display, n) == 0;
        break;
    default: break;
    }
    if (done) {
        summarise_display();
        plat_invalidate(window);
    } else {
        plat_message_box(window, TEXT_ERROR_RU, TEXT_CANNOT_ALLOCATE);
    }
}

void run_command(plat_window window, plat_wparam command)
{
    switch (command) {
    case CMD_OPEN: open_command(window); break;
    case CMD_EXIT: plat_close_window(window); break;
    case CMD_HARTLEY:
    case CMD_POWER_SPECTRUM:
    case CMD_PHASE_SPECTRUM: transform_command(window, command); break;
    default: break;
    }
}
