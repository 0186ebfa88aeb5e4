// plot.h - the two-pane plot: its geometry as drawing steps.
//
// The upper pane plots the samples, the lower one the display array, each
// scaled to its own range, with a zero line of its own, from sample
// `scroll_pos` on at one pixel column per sample, divided by the splitter
// line.
#ifndef VIEWER_PLOT_H
#define VIEWER_PLOT_H

#include "platform.h"

// The float nearest to 0.9: the share of a pane's height factor that its
// polyline spans.
constexpr float PLOT_FILL = 0.9f;

enum draw_kind {
    DRAW_MOVE_TO,
    DRAW_LINE_TO
};

// One drawing step in client pixels, origin top left, y downward.
struct draw_step {
    draw_kind kind;
    int x, y;
};

// Receives the drawing steps one by one, in order.
typedef void (*draw_sink)(void *context, draw_step step);

struct pane_range {
    float min, max;
};

// Minimum and maximum of one pane's array (count >= 1), a maximum of 0 or NaN
// taken as 1.
pane_range pane_bounds(const float *values, int count);

// Hands `sink` the steps that draw the client area `width` x `height`: the
// splitter line, then per pane its zero line and its polyline, 2 * (n - p) + 6
// steps in all.  With no sample to start from (n < 1, or p outside 0 to
// n - 1) only the splitter line is drawn.  Reads nothing but its arguments.
void plot_geometry(int width, int height, float split_ratio, int scroll_pos, int sample_count,
                   const float *samples, const float *display, draw_sink sink, void *context);

// The same steps, except that each polyline ends at its first point at or
// past column `stop_x`: for a client area `stop_x` wide the steps after it
// lie wholly outside, so painting it draws the same pixels with O(width)
// steps.
void plot_geometry_until(int stop_x, int width, int height, float split_ratio, int scroll_pos,
                         int sample_count, const float *samples, const float *display,
                         draw_sink sink, void *context);

#endif
