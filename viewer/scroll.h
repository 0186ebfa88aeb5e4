// scroll.h - the horizontal scroll bar, size changes, and dragging the
// splitter line between the panes.
#ifndef VIEWER_SCROLL_H
#define VIEWER_SCROLL_H

#include "platform.h"

// Plot columns (samples at zoom level 0) moved by a page request.
constexpr int SCROLL_PAGE = 10;
// Half-height in pixels of the zone where the pointer grabs the splitter.
constexpr float SPLITTER_MARGIN = 2.0f;

// True when row y lies strictly within SPLITTER_MARGIN of height * ratio.
bool over_splitter(int y, int height, float ratio);

// Size change: keeps the zoom level within its range and the view inside
// the samples at the new client width, then paints at once.
void fit_scroll_to_width(plat_window window, int width);
// Horizontal scroll request `code` (SCROLL_*), `thumb` the 16-bit thumb
// position it carries.
void scroll_plots(plat_window window, int code, int thumb);
// A wheel turned by `delta` (PLAT_WHEEL_DELTA a notch, the sign as the
// wheel message gives it): a page request per whole notch, by direction.
// Nothing while no file is shown.
void scroll_by_wheel(plat_window window, int delta, bool horizontal);
// Key `key` (KEY_*): Left and Right as the line requests, Page Up and Page
// Down as the page requests, Home and End to the first and the last scroll
// position; other keys, and any key while no file is shown, do nothing.
void scroll_by_key(plat_window window, int key);
// Pointer movement to row y: hover cursor, and the drag of the splitter.
void track_splitter(plat_window window, int y);
// Left button pressed at row y: starts a drag when over the splitter.
void begin_split_drag(int y);
// Left button released: ends a drag.
void end_split_drag(void);

#endif
