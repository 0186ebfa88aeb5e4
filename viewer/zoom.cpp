// zoom.cpp - the zoom level of the viewer's state and the zoom requests.
#include "zoom.h"

#include <climits>

#include "plot.h"
#include "state.h"

int last_first_column(void)
{
    long long columns = plot_columns(state.sample_count, state.zoom_level);
    return columns > 0 ? static_cast<int>(columns - 1) : 0;
}

void fit_zoom_to_width(int width)
{
    int highest = highest_zoom_level(state.sample_count, width);
    if (state.zoom_level <= highest)
        return;
    state.scroll_pos =
        zoomed_first(state.scroll_pos, 0, state.zoom_level, highest, state.sample_count, width);
    state.zoom_level = highest;
}

static bool file_shown(void)
{
    return state.samples && state.display;
}

// Goes to `level` (held within the file's levels) about client column x.
// The new range is set before the box is moved, since the platform keeps the
// box within the range it has; setting it may run a size change, with its
// paint, before it returns.
static void zoom_to(plat_window window, int level, int x)
{
    plat_rect rect;
    plat_client_rect(window, &rect);
    const int width = rect.right, n = state.sample_count;
    const int lowest = lowest_zoom_level(n), highest = highest_zoom_level(n, width);
    level = level < lowest ? lowest : level > highest ? highest : level;
    if (level == state.zoom_level)
        return;
    x = x < 0 ? 0 : x >= width ? (width > 0 ? width - 1 : 0) : x;
    state.scroll_pos = zoomed_first(state.scroll_pos, x, state.zoom_level, level, n, width);
    state.zoom_level = level;
    state.scroll_max = static_cast<int>(plot_columns(n, level) - width);
    plat_set_scroll_range(window, 0, state.scroll_max > 0 ? state.scroll_max : 0);
    plat_set_scroll_pos(window, state.scroll_pos);
    plat_invalidate(window);
}

void zoom_by_wheel(plat_window window, int delta, int screen_x, int screen_y)
{
    if (!file_shown())
        return;
    // A turn the other way forgets what is left of the earlier direction.
    if ((delta > 0 && state.zoom_rest < 0) || (delta < 0 && state.zoom_rest > 0))
        state.zoom_rest = 0;
    state.zoom_rest += delta;
    int x = screen_x, y = screen_y;
    plat_screen_to_client(window, &x, &y);
    for (; state.zoom_rest >= PLAT_WHEEL_DELTA; state.zoom_rest -= PLAT_WHEEL_DELTA)
        zoom_to(window, state.zoom_level - 1, x);
    for (; state.zoom_rest <= -PLAT_WHEEL_DELTA; state.zoom_rest += PLAT_WHEEL_DELTA)
        zoom_to(window, state.zoom_level + 1, x);
}

bool zoom_by_key(plat_window window, int key)
{
    int step;
    switch (key) {
    case KEY_OEM_PLUS:
    case KEY_ADD: step = -1; break;
    case KEY_OEM_MINUS:
    case KEY_SUBTRACT: step = 1; break;
    case KEY_0:
    case KEY_NUMPAD_0: step = 0; break;
    default: return false;
    }
    if (!plat_control_down())
        return false;
    if (file_shown())
        zoom_to(window, step ? state.zoom_level + step : 0, 0);
    return true;
}
