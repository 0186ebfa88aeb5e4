// plot.cpp - the geometry of the two panes: their bounds, scaling, and the
// drawing steps, computed from the arguments alone.
//
// Pixel coordinates come from truncation toward zero, a NaN or infinite
// value giving 0.  Products, differences and quotients are formed in double
// precision; a pane's scale, offset and gain are each rounded to a float as
// soon as they are formed, and later products use the rounded values.
#include "plot.h"

#include <climits>
#include <cmath>

// A pane's mapping of values to rows: y(v) = base + offset_px - trunc(gain * v).
struct pane_map {
    int base;
    double offset_px; // trunc(offset), a whole number
    float gain;
};

static double trunc_pixel(double x)
{
    return std::isfinite(x) ? std::trunc(x) : 0.0;
}

// A whole number as a 32-bit row, saturated at the ends of the range.
static int saturate_row(double y)
{
    if (y >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (y <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(y);
}

// base + offset_px - part as integers.  Formed in double precision, the
// difference of the two whole numbers is exact whenever they lie within a
// factor of two of each other (and whenever both are below 2^52), and
// otherwise is so large that it saturates anyway, so the row is exact
// wherever it fits in 32 bits.
static int row(const pane_map &map, double part)
{
    return saturate_row(map.base + (map.offset_px - part));
}

static int zero_row(const pane_map &map)
{
    return row(map, 0.0);
}

static int value_row(const pane_map &map, float v)
{
    return row(map, trunc_pixel(static_cast<double>(map.gain) * v));
}

pane_range pane_bounds(const float *values, int count)
{
    pane_range r = {values[0], values[0]};
    for (int i = 0; i < count; i++) {
        // Exact float comparisons: a NaN replaces the maximum, never the
        // minimum (unless it is element 0).
        if (!(r.max >= values[i]))
            r.max = values[i];
        if (r.min > values[i])
            r.min = values[i];
    }
    if (r.max == 0.0f || std::isnan(r.max))
        r.max = 1.0f;
    return r;
}

static pane_map map_pane(int base, double factor, const float *values, int count)
{
    pane_range r = pane_bounds(values, count);
    float k = static_cast<float>(factor / (static_cast<double>(r.max) - r.min));
    float offset = static_cast<float>(static_cast<double>(r.min) * k);
    float gain = static_cast<float>(static_cast<double>(k) * PLOT_FILL);
    return {base, trunc_pixel(offset), gain};
}

// The zero line, to x = count whatever the scroll position, then the
// polyline from sample `first` on, one column per sample, ending at its
// first point at or past column `stop_x`.
static void draw_pane(const pane_map &map, int first, int count, int stop_x, const float *values,
                      draw_sink sink, void *context)
{
    int z = zero_row(map);
    sink(context, {DRAW_MOVE_TO, 0, z});
    sink(context, {DRAW_LINE_TO, count, z});
    sink(context, {DRAW_MOVE_TO, 0, value_row(map, values[first])});
    for (int i = 1; i < count - first && i - 1 < stop_x; i++)
        sink(context, {DRAW_LINE_TO, i, value_row(map, values[first + i])});
}

void plot_geometry(int width, int height, float split_ratio, int scroll_pos, int sample_count,
                   const float *samples, const float *display, draw_sink sink, void *context)
{
    plot_geometry_until(INT_MAX, width, height, split_ratio, scroll_pos, sample_count, samples,
                        display, sink, context);
}

void plot_geometry_until(int stop_x, int width, int height, float split_ratio, int scroll_pos,
                         int sample_count, const float *samples, const float *display,
                         draw_sink sink, void *context)
{
    int split_row = saturate_row(trunc_pixel(static_cast<double>(height) * split_ratio));
    sink(context, {DRAW_MOVE_TO, 0, split_row});
    sink(context, {DRAW_LINE_TO, width, split_row});
    if (sample_count < 1 || scroll_pos < 0 || scroll_pos >= sample_count)
        return;

    // Both height factors use height - 1; the lower pane's base line is the
    // row just below the client area.
    double rows = static_cast<double>(height) - 1;
    pane_map upper = map_pane(split_row, rows * split_ratio, samples, sample_count);
    draw_pane(upper, scroll_pos, sample_count, stop_x, samples, sink, context);
    pane_map lower = map_pane(height, (1.0 - split_ratio) * rows, display, sample_count);
    draw_pane(lower, scroll_pos, sample_count, stop_x, display, sink, context);
}
