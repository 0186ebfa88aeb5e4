// commands.cpp - the menu commands over the viewer's state: opening a data
// file, closing the window and the three transforms.
#include "commands.h"

#include "load.h"
#include "sample_array.h"
#include "state.h"
#include "velkor.h"

// Loads a file (or keeps the current samples when the dialog is cancelled or
// the file refused), then shows a plain copy of the samples from the first
// sample on.  While the dialog runs, `display` is absent, so paints arriving
// from its modal loop draw nothing.
static void open_command(plat_window window)
{
    free_sample_array(state.display);
    state.display = nullptr;
    drop_summary();
    open_data_file(window);
    show_plain_copy(window);
}

// Every transform starts again from the samples, so repeating one gives the
// same picture.  When the library cannot transform (its memory refused) it
// leaves the display as it was; the spectra are not asked for below one
// sample, which they would not touch anyway.
static void transform_command(plat_window window, plat_wparam command)
{
    if (!state.samples || !state.display)
        return;
    int n = state.sample_count;
    switch (command) {
    case CMD_HARTLEY:
        copy_samples(state.display, state.samples, n);
        fht(state.display, n);
        break;
    case CMD_POWER_SPECTRUM:
        if (n >= 1)
            spectr_har(state.samples, state.display, n);
        break;
    case CMD_PHASE_SPECTRUM:
        if (n >= 1)
            argument_har(state.samples, state.display, n);
        break;
    default: break;
    }
    summarise_display();
    plat_invalidate(window);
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
