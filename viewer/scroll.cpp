// scroll.cpp - scroll position, size changes and the splitter drag.
//
// The scroll position counts plot columns at the zoom level (plot.h), one a
// sample at level 0: a line request moves one column, a page request
// SCROLL_PAGE.  It is kept within the samples, 0 to the plot's last column
// (0 with no samples), whatever the request: `scroll_max` is only as fresh
// as the last paint, and after a smaller file is opened it still describes
// the earlier one.
#include "scroll.h"

#include "paint.h"
#include "plot.h"
#include "state.h"
#include "zoom.h"

static void keep_scroll_in_samples(void)
{
    if (state.scroll_pos > last_first_column())
        state.scroll_pos = last_first_column();
    if (state.scroll_pos < 0)
        state.scroll_pos = 0;
}

bool over_splitter(int y, int height, float ratio)
{
    double c = static_cast<double>(height) * ratio;
    return c - SPLITTER_MARGIN < y && y < c + SPLITTER_MARGIN;
}

void fit_scroll_to_width(plat_window window, int width)
{
    fit_zoom_to_width(width);
    long long columns = plot_columns(state.sample_count, state.zoom_level);
    if (state.scroll_pos + static_cast<long long>(width) > columns)
        state.scroll_pos = static_cast<int>(columns - width);
    keep_scroll_in_samples();
    plat_set_scroll_pos(window, state.scroll_pos);
    paint_plots(window);
}

static int scrolled_pos(plat_window window, int code, int thumb)
{
    int pos = state.scroll_pos;
    switch (code) {
    case SCROLL_LINELEFT: return pos > 0 ? pos - 1 : pos;
    case SCROLL_LINERIGHT: return pos < state.scroll_max ? pos + 1 : pos;
    case SCROLL_PAGELEFT: return pos > SCROLL_PAGE ? pos - SCROLL_PAGE : 0;
    case SCROLL_PAGERIGHT:
        return pos < state.scroll_max - SCROLL_PAGE ? pos + SCROLL_PAGE : state.scroll_max;
    case SCROLL_THUMBTRACK: return plat_thumb_track_pos(window, thumb);
    default: return pos;
    }
}

static void show_from(plat_window window, int pos)
{
    state.scroll_pos = pos;
    keep_scroll_in_samples();
    plat_set_scroll_pos(window, state.scroll_pos);
    plat_invalidate(window);
}

void scroll_plots(plat_window window, int code, int thumb)
{
    show_from(window, scrolled_pos(window, code, thumb));
}

// --- the wheel and the keys ---------------------------------------------------

static bool file_shown(void)
{
    return state.samples && state.display;
}

void scroll_by_wheel(plat_window window, int delta, bool horizontal)
{
    if (!file_shown())
        return;
    // Turning the vertical wheel away from the user goes back towards the
    // start, tilting the horizontal one to the right goes on to the end.
    int towards_end = horizontal ? delta : -delta;
    // A turn the other way forgets what is left of the earlier direction.
    if ((towards_end > 0 && state.wheel_rest < 0) || (towards_end < 0 && state.wheel_rest > 0))
        state.wheel_rest = 0;
    state.wheel_rest += towards_end;
    for (; state.wheel_rest >= PLAT_WHEEL_DELTA; state.wheel_rest -= PLAT_WHEEL_DELTA)
        scroll_plots(window, SCROLL_PAGERIGHT, 0);
    for (; state.wheel_rest <= -PLAT_WHEEL_DELTA; state.wheel_rest += PLAT_WHEEL_DELTA)
        scroll_plots(window, SCROLL_PAGELEFT, 0);
}

void scroll_by_key(plat_window window, int key)
{
    if (!file_shown())
        return;
    switch (key) {
    case KEY_LEFT: scroll_plots(window, SCROLL_LINELEFT, 0); break;
    case KEY_RIGHT: scroll_plots(window, SCROLL_LINERIGHT, 0); break;
    case KEY_PAGE_UP: scroll_plots(window, SCROLL_PAGELEFT, 0); break;
    case KEY_PAGE_DOWN: scroll_plots(window, SCROLL_PAGERIGHT, 0); break;
    case KEY_HOME: show_from(window, 0); break;
    case KEY_END: show_from(window, state.scroll_max); break;
    default: break;
    }
}

void track_splitter(plat_window window, int y)
{
    if (!state.samples)
        return;
    state.hover_split = state.dragging || over_splitter(y, state.client_height, state.split_ratio);
    plat_set_class_cursor(window, state.hover_split ? state.cursor_resize : state.cursor_arrow);
    if (!state.dragging)
        return;
    state.drag_y = y;
    // The line moves by the pointer's travel since the press, counted from
    // the unrounded row of the press; not clamped to the client area.  With
    // no rows (a minimised window) there is no fraction to form: the ratio
    // stays as it is, finite, so the line can be grabbed again later.
    double h = state.client_height;
    if (h > 0)
        state.split_ratio = static_cast<float>(
            (h * state.drag_start_ratio - state.drag_start_y + state.drag_y) / h);
    plat_invalidate(window);
}

void begin_split_drag(int y)
{
    if (state.hover_split) {
        state.drag_start_y = y;
        state.drag_start_ratio = state.split_ratio;
        state.dragging = 1;
    } else {
        state.dragging = 0;
    }
}

void end_split_drag(void)
{
    if (state.dragging)
        state.dragging = 0;
}
