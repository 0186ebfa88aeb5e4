// zoom.h - the zoom level in the viewer's state, and the zoom requests of
// the wheel and the keys.
//
// The levels, what each shows, their range and where the view goes across
// a change are in plot.h.
#ifndef VIEWER_ZOOM_H
#define VIEWER_ZOOM_H

#include "platform.h"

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
