// state.cpp - the viewer's state record and its creation and destruction
// handlers.
#include "state.h"

#include "sample_array.h"

viewer_state state;

void init_client_height(plat_window window)
{
    plat_rect rect;
    plat_client_rect(window, &rect);
    state.client_height = rect.bottom;
}

void release_and_quit(void)
{
    free_sample_array(state.samples);
    state.samples = nullptr;
    free_sample_array(state.display);
    state.display = nullptr;
    // No array is left to describe; an open command still inside its dialog
    // reads this too.
    state.sample_count = 0;
    state.destroyed = 1;
    plat_post_quit(0);
}
