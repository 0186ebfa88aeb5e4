// zoom.h - the zoom level: its range, where the view goes when it changes,
// and the zoom requests of the wheel and the keys.
//
// The levels and what each shows are in plot.h.  A level change keeps the
// sample under one client column x (the pointer's for the wheel, the left
// edge, x = 0, for the keys) under it, as far as the ends allow: from plot
// column `first` at level L the view goes to
//     first' = floor((first + x) * 2^(L - L')) - x   at level L',
// then held within 0 to max(0, columns' - max(width, 1)), columns' being
// the plot's columns at L'.  Zooming in about x and out again returns to `first` when
// first + x is even, and to first - 1 otherwise.
#ifndef VIEWER_ZOOM_H
#define VIEWER_ZOOM_H

#include "platform.h"

// The deepest zoom-in level for `sample_count` samples: -ZOOM_IN_LEVELS,
// or a shallower one where the plot's columns would not fit in 31 bits.
int lowest_zoom_level(int sample_count);
// The smallest level at which the whole plot fits `width` columns (at least
// one), 0 when it fits at one sample a column.
int highest_zoom_level(int sample_count, int width);
// The view's first plot column after a change from `from_level` to
// `to_level` about client column x, in a client area `width` wide.
int zoomed_first(int first, int x, int from_level, int to_level, int sample_count, int width);

// The last plot column the view may start at: the plot's last column (0
// without samples).
int last_first_column(void);
// Size change: a level past the highest for the new width becomes it, about
// the left edge.
void fit_zoom_to_width(int width);
// Ctrl with the wheel turned by `delta` (PLAT_WHEEL_DELTA a notch, positive
// away from the user) with the pointer at (screen_x, screen_y): a level in
// per notch away from the user, out per notch towards the user, about the
// pointer.  Nothing while no file is shown.
void zoom_by_wheel(plat_window window, int delta, int screen_x, int screen_y);
// Key `key`: with Ctrl held, Plus (main keyboard or keypad) zooms in a level
// and Minus out a level about the left edge, and 0 returns to one sample a
// column; true when the key was one of these (with a file shown or not).
bool zoom_by_key(plat_window window, int key);

#endif
