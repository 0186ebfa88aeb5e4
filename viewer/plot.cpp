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

// The zero line, to x = `columns` whatever the view and the width.
static void draw_zero_line(const pane_map &map, long long columns, draw_sink sink, void *context)
{
    int z = zero_row(map);
    sink(context, {DRAW_MOVE_TO, 0, z});
    sink(context, {DRAW_LINE_TO, static_cast<int>(columns), z});
}

// Level <= 0: the polyline through the samples, 2^-level columns apart,
// from the last sample at or left of plot column `first` on, ending at its
// first point at or past column `stop_x`.
static void draw_points(const pane_map &map, int level, long long first, int count, int stop_x,
                        const float *values, draw_sink sink, void *context)
{
    const long long spacing = 1LL << -level;
    long long i = first / spacing;
    long long x = i * spacing - first;
    sink(context, {DRAW_MOVE_TO, static_cast<int>(x), value_row(map, values[i])});
    for (i++; i < count && x < stop_x; i++) {
        x += spacing;
        sink(context, {DRAW_LINE_TO, static_cast<int>(x), value_row(map, values[i])});
    }
}

// Level > 0: a vertical line a column, over the rows of its samples and of
// the sample before them, from plot column `first` on, the last one left of
// column `stop_x`.  The span of a column comes from the summary where it
// holds the level, else from the samples themselves.
static void draw_columns(const pane_map &map, int level, long long first, int count, int stop_x,
                         pane_source source, draw_sink sink, void *context)
{
    const long long columns = plot_columns(count, level), width = 1LL << level;
    int blocks = 0;
    const value_span *spans = summary_level(source.summary, count, level, &blocks);
    for (long long c = first; c < columns && c - first < stop_x; c++) {
        long long from = c * width, to = from + width < count ? from + width : count;
        value_span s = spans && c < blocks ? spans[c] : scan_span(source.values, from, to);
        if (from > 0)
            s = join_spans(s, scan_span(source.values, from - 1, from));
        int a = value_row(map, s.hi), b = value_row(map, s.lo);
        int top = a < b ? a : b, bottom = a < b ? b : a;
        int x = static_cast<int>(c - first);
        sink(context, {DRAW_MOVE_TO, x, top});
        sink(context, {DRAW_LINE_TO, x, bottom < INT_MAX ? bottom + 1 : bottom});
    }
}

static void draw_pane(const pane_map &map, int level, long long first, int count, int stop_x,
                      pane_source source, draw_sink sink, void *context)
{
    draw_zero_line(map, plot_columns(count, level), sink, context);
    if (level > 0)
        draw_columns(map, level, first, count, stop_x, source, sink, context);
    else
        draw_points(map, level, first, count, stop_x, source.values, sink, context);
}

long long plot_columns(int sample_count, int zoom_level)
{
    if (sample_count < 1)
        return 0;
    if (zoom_level >= 0)
        return (sample_count + (1LL << zoom_level) - 1) >> zoom_level;
    return (static_cast<long long>(sample_count) - 1) * (1LL << -zoom_level) + 1;
}

int lowest_zoom_level(int sample_count)
{
    int level = -ZOOM_IN_LEVELS;
    while (level < 0 && plot_columns(sample_count, level) > INT_MAX)
        level++;
    return level;
}

int highest_zoom_level(int sample_count, int width)
{
    long long fit = width > 1 ? width : 1;
    int level = 0;
    while (plot_columns(sample_count, level) > fit)
        level++;
    return level;
}

int zoomed_first(int first, int x, int from_level, int to_level, int sample_count, int width)
{
    long long at = static_cast<long long>(first) + x;
    int shift = from_level - to_level;
    at = shift >= 0 ? at << shift : at >> -shift;
    long long columns = plot_columns(sample_count, to_level);
    long long last = columns - (width > 1 ? width : 1);
    long long pos = at - x;
    if (pos > last)
        pos = last;
    if (pos < 0)
        pos = 0;
    return static_cast<int>(pos);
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
    plot_geometry_zoomed(stop_x, width, height, split_ratio, 0, scroll_pos, sample_count,
                         {samples, nullptr}, {display, nullptr}, sink, context);
}

void plot_geometry_zoomed(int stop_x, int width, int height, float split_ratio, int zoom_level,
                          int first, int sample_count, pane_source upper, pane_source lower,
                          draw_sink sink, void *context)
{
    int split_row = saturate_row(trunc_pixel(static_cast<double>(height) * split_ratio));
    sink(context, {DRAW_MOVE_TO, 0, split_row});
    sink(context, {DRAW_LINE_TO, width, split_row});
    if (sample_count < 1 || zoom_level < -ZOOM_IN_LEVELS || zoom_level > ZOOM_OUT_LIMIT)
        return;
    long long columns = plot_columns(sample_count, zoom_level);
    if (first < 0 || first >= columns || columns > INT_MAX)
        return;

    // Both height factors use height - 1; the lower pane's base line is the
    // row just below the client area.
    double rows = static_cast<double>(height) - 1;
    pane_map top = map_pane(split_row, rows * split_ratio, upper.values, sample_count);
    draw_pane(top, zoom_level, first, sample_count, stop_x, upper, sink, context);
    pane_map bottom = map_pane(height, (1.0 - split_ratio) * rows, lower.values, sample_count);
    draw_pane(bottom, zoom_level, first, sample_count, stop_x, lower, sink, context);
}
