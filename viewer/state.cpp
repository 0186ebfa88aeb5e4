// state.cpp - the viewer's state record, its arrays and their summary, and
// its creation and destruction handlers.
#include "state.h"

#include <cstdint>
#include <cstdlib>

#include "sample_array.h"

viewer_state state;

void init_client_height(plat_window window)
{
    plat_rect rect;
    plat_client_rect(window, &rect);
    state.client_height = rect.bottom;
}

void release_arrays(void)
{
    free_sample_array(state.samples);
    state.samples = nullptr;
    free_sample_array(state.display);
    state.display = nullptr;
    drop_summary();
}

void release_and_quit(void)
{
    release_arrays();
    // No array is left to describe; an open command still inside its dialog
    // reads this too.
    state.sample_count = 0;
    state.destroyed = 1;
    plat_post_quit(0);
}

void drop_summary(void)
{
    std::free(state.summary);
    state.summary = nullptr;
}

void summarise_panes(void)
{
    drop_summary();
    size_t spans = summary_spans(state.sample_count);
    if (!state.samples || !state.display || spans == 0 || spans > SIZE_MAX / 2 / sizeof(value_span))
        return;
    state.summary = static_cast<value_span *>(std::malloc(2 * spans * sizeof(value_span)));
    if (!state.summary)
        return;
    build_summary(state.samples, state.summary, state.sample_count);
    summarise_display();
}

void summarise_display(void)
{
    if (state.summary && state.display)
        build_summary(state.display, state.summary + summary_spans(state.sample_count),
                      state.sample_count);
}
