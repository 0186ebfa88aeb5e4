// plot.h - the two-pane plot: its geometry as drawing steps.
//
// The upper pane plots the samples, the lower one the display array, each
// scaled to its own range, with a zero line of its own, divided by the
// splitter line.  At zoom level 0 each sample has a pixel column, from
// sample `scroll_pos` on; other levels are below, at plot_geometry_zoomed.
#ifndef VIEWER_PLOT_H
#define VIEWER_PLOT_H

#include "platform.h"
#include "summary.h"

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

// --- zoom levels ---------------------------------------------------------------
//
// Zoom level L puts 2^L samples in a pixel column when L >= 0, and a sample
// every 2^-L columns when L < 0 (ZOOM_IN_LEVELS below 0 at most, sixteen
// columns a sample).  The plot of n samples at level L is a row of plot
// columns, numbered from 0, and the view shows them from column `first` on,
// at x = column - first:
//
// - L > 0, zoomed out: ceil(n / 2^L) columns; column c holds the samples
//   c * 2^L to (c + 1) * 2^L - 1 (the last column those there are).  Each
//   column is drawn as one vertical line covering every row from the least
//   to the greatest y that the pane's mapping gives its samples and, from
//   column 1 on, the last sample of the column before it, which joins the
//   trace from column to column: move-to (x, top), line-to (x, bottom + 1).
//   Since the mapping is monotonic these rows are those of the least and the
//   greatest value, a NaN or an infinity counting as 0 (the mapping puts
//   both on the zero line).
// - L <= 0: (n - 1) * 2^-L + 1 columns; sample i lies at column i * 2^-L,
//   and the polyline joins the samples in order with straight lines, from
//   the last sample at or left of the view's first column (at x <= 0) on.
//   At level 0 this is the plot above, step for step.
//
// The pane mapping (bounds, scale, offset, gain, truncation) is the same at
// every level, so the vertical scale never changes with the zoom.  The zero
// line of each pane runs from x = 0 to x = the number of plot columns.
//
// A level change keeps the sample under one client column x (the pointer's
// for the wheel, the left edge, x = 0, for the keys) under it, as far as the
// ends allow: from plot column `first` at level L the view goes to
//     first' = floor((first + x) * 2^(L - L')) - x   at level L',
// then held within 0 to max(0, columns' - max(width, 1)), columns' being
// the plot's columns at L'.  Zooming out about x and in again returns to
// `first` when first + x is even, and to first - 1 otherwise.

constexpr int ZOOM_IN_LEVELS = 4;
// The deepest level the plot can take: zoomed-out levels beyond 62 would
// shift past the range of the arithmetic.
constexpr int ZOOM_OUT_LIMIT = 62;

// Plot columns of `sample_count` samples at `zoom_level` (0 without samples).
long long plot_columns(int sample_count, int zoom_level);

// The deepest zoom-in level for `sample_count` samples: -ZOOM_IN_LEVELS,
// or a shallower one where the plot's columns would not fit in 31 bits.
int lowest_zoom_level(int sample_count);
// The smallest level at which the whole plot fits `width` columns (at least
// one), 0 when it fits at one sample a column.
int highest_zoom_level(int sample_count, int width);
// The view's first plot column after a change from `from_level` to
// `to_level` about client column x, in a client area `width` wide.
int zoomed_first(int first, int x, int from_level, int to_level, int sample_count, int width);

// One pane's array and its summary (summary.h), or null for none: the
// columns are then read from the array.
struct pane_source {
    const float *values;
    const value_span *summary;
};

// The steps at `zoom_level`, from plot column `first` on: the splitter line,
// then per pane its zero line and its polyline or columns.  A polyline ends
// at its first point at or past x = stop_x, the columns at the last one
// before it.  With no samples, `first` outside the plot's columns or a level
// outside -ZOOM_IN_LEVELS to ZOOM_OUT_LIMIT, only the splitter line is drawn;
// so it is when a column would lie beyond 32 bits.  Reads nothing but its
// arguments (and the arrays' sample_count elements).
void plot_geometry_zoomed(int stop_x, int width, int height, float split_ratio, int zoom_level,
                          int first, int sample_count, pane_source upper, pane_source lower,
                          draw_sink sink, void *context);

#endif
