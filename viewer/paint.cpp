// paint.cpp - painting the main window from the state: scroll range,
// client height, and the replay of the plot's drawing steps.
#include "paint.h"

#include "plot.h"
#include "state.h"
#include "summary.h"

static void draw_on_dc(void *context, draw_step step)
{
    plat_dc dc = *static_cast<plat_dc *>(context);
    if (step.kind == DRAW_MOVE_TO)
        plat_move_to(dc, step.x, step.y);
    else
        plat_line_to(dc, step.x, step.y);
}

static void draw_plots(plat_window window, plat_dc dc)
{
    plat_rect rect;
    plat_client_rect(window, &rect);
    // The plot's columns at the zoom level: the samples at level 0.
    state.scroll_max =
        static_cast<int>(plot_columns(state.sample_count, state.zoom_level) - rect.right);
    plat_set_scroll_range(window, 0, state.scroll_max > 0 ? state.scroll_max : 0);
    // Showing or hiding the bar changes the client height (and may have run
    // a whole nested paint): the drawing uses a fresh reading.
    plat_client_rect(window, &rect);
    state.client_height = rect.bottom;
    // Only the steps that can touch the client area: each polyline stops at
    // its first point at or past the right edge, the columns before it.
    const value_span *summary = state.summary;
    pane_source upper = {state.samples, summary};
    pane_source lower = {state.display,
                         summary ? summary + summary_spans(state.sample_count) : nullptr};
    plot_geometry_zoomed(rect.right, rect.right, rect.bottom, state.split_ratio, state.zoom_level,
                         state.scroll_pos, state.sample_count, upper, lower, draw_on_dc, &dc);
}

void paint_plots(plat_window window)
{
    plat_paint paint;
    plat_begin_paint(window, &paint);
    // The display array is absent while the open command chooses and reads
    // a file; paints from its dialog's modal loop only clear the window.
    if (state.samples && state.display)
        draw_plots(window, paint.dc);
    plat_end_paint(window, &paint);
}
