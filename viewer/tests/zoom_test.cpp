// zoom_test.cpp - zoom levels: the geometry at every level, the min/max
// summary, the levels' range, the view across a level change, and the
// zoom requests of the wheel and the keys with the scrolling at every level.
#include "zoom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "commands.h"
#include "plot.h"
#include "scroll.h"
#include "state.h"
#include "summary.h"
#include "support.h"

namespace {

using steps = std::vector<std::string>;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

std::string step_text(bool line, long long x, long long y)
{
    return (line ? "line_to " : "move_to ") + std::to_string(x) + " " + std::to_string(y);
}

void collect(void *context, draw_step step)
{
    static_cast<steps *>(context)->push_back(step_text(step.kind == DRAW_LINE_TO, step.x, step.y));
}

// The summary of `values`, built as the viewer builds it.
std::vector<value_span> summary_of(const std::vector<float> &values)
{
    std::vector<value_span> s(summary_spans(static_cast<int>(values.size())));
    build_summary(values.data(), s.data(), static_cast<int>(values.size()));
    return s;
}

steps zoomed(int stop_x, int width, int height, int level, int first,
             const std::vector<float> &upper, const std::vector<float> &lower, bool summarised)
{
    std::vector<value_span> su = summary_of(upper), sl = summary_of(lower);
    steps out;
    plot_geometry_zoomed(stop_x, width, height, 0.5f, level, first, static_cast<int>(upper.size()),
                         {upper.data(), summarised ? su.data() : nullptr},
                         {lower.data(), summarised ? sl.data() : nullptr}, collect, &out);
    return out;
}

// --- an expectation computed from the design's formulas, sample by sample ----

// A pane's mapping as the design states it: k = f / (max - min), offset =
// min x k, gain = k x PLOT_FILL, each rounded to a float; a value v lies at
// y = b + trunc(offset) - trunc(gain x v), a NaN or infinite product
// truncating to 0.  The cases keep every row well inside 32 bits.
struct reference_pane {
    long long base, offset;
    float gain;
    long long y(float v) const
    {
        double part = static_cast<double>(gain) * v;
        return base + offset - (std::isfinite(part) ? static_cast<long long>(std::trunc(part)) : 0);
    }
};

reference_pane reference_map(long long base, double factor, const std::vector<float> &values)
{
    pane_range r = pane_bounds(values.data(), static_cast<int>(values.size()));
    float k = static_cast<float>(factor / (static_cast<double>(r.max) - r.min));
    float offset = static_cast<float>(static_cast<double>(r.min) * k);
    float gain = static_cast<float>(static_cast<double>(k) * PLOT_FILL);
    long long off = std::isfinite(offset) ? static_cast<long long>(std::trunc(offset)) : 0;
    return {base, off, gain};
}

// Level > 0: each column a vertical line over every row its samples and
// the sample before them have, the rows gathered one sample at a time.
// Level <= 0: the samples 2^-level columns apart from the last one at or
// left of the view, up to the first point at or past stop_x.
void reference_pane_steps(const reference_pane &map, const std::vector<float> &v, int level,
                          long long first, int stop_x, steps *out)
{
    const long long n = static_cast<long long>(v.size());
    long long columns =
        level >= 0 ? (n + (1LL << level) - 1) / (1LL << level) : (n - 1) * (1LL << -level) + 1;
    out->push_back(step_text(false, 0, map.y(0.0f)));
    out->push_back(step_text(true, columns, map.y(0.0f)));
    if (level > 0) {
        const long long per = 1LL << level;
        for (long long x = 0; first + x < columns && x < stop_x; x++) {
            long long from = (first + x) * per, to = std::min(from + per, n);
            long long top = LLONG_MAX, bottom = LLONG_MIN;
            for (long long i = from > 0 ? from - 1 : 0; i < to; i++) {
                top = std::min(top, map.y(v[i]));
                bottom = std::max(bottom, map.y(v[i]));
            }
            out->push_back(step_text(false, x, top));
            out->push_back(step_text(true, x, bottom + 1));
        }
        return;
    }
    const long long spacing = 1LL << -level;
    long long i = first / spacing, x = i * spacing - first;
    out->push_back(step_text(false, x, map.y(v[i])));
    while (++i < n && x < stop_x) {
        x += spacing;
        out->push_back(step_text(true, x, map.y(v[i])));
    }
}

steps reference_steps(int stop_x, int width, int height, int level, int first,
                      const std::vector<float> &upper, const std::vector<float> &lower)
{
    long long split = static_cast<long long>(std::trunc(height * 0.5));
    steps out = {step_text(false, 0, split), step_text(true, width, split)};
    double rows = height - 1.0;
    reference_pane_steps(reference_map(split, rows * 0.5, upper), upper, level, first, stop_x,
                         &out);
    reference_pane_steps(reference_map(height, rows * 0.5, lower), lower, level, first, stop_x,
                         &out);
    return out;
}

// n values from a fixed seed, between -100 and 100, with NaNs and
// infinities put in where asked.
std::vector<float> values(int n, unsigned seed, std::vector<std::pair<int, float>> put = {})
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (float &x : v)
        x = value(random);
    for (auto &p : put)
        v[p.first] = p.second;
    return v;
}

// --- the geometry ------------------------------------------------------------

// The design's example, zoomed out to two samples a column and in to two
// columns a sample, worked out by hand: the upper pane maps 0, 1, -1, -0.5
// to rows 50, 5, 95, 72, the lower one 0, 2, 4, 1 to 201, 156, 111, 179.
TEST(plot_geometry_zoomed, the_example_at_levels_1_and_minus_1)
{
    const std::vector<float> up = {0, 1, -1, -0.5f}, down = {0, 2, 4, 1};
    // Column 1 reaches up to the row of sample 1, the one before it.
    EXPECT_EQ(
        zoomed(300, 300, 201, 1, 0, up, down, true),
        (steps{"move_to 0 100", "line_to 300 100", "move_to 0 50", "line_to 2 50", "move_to 0 5",
               "line_to 0 51", "move_to 1 5", "line_to 1 96", "move_to 0 201", "line_to 2 201",
               "move_to 0 156", "line_to 0 202", "move_to 1 111", "line_to 1 180"}));
    EXPECT_EQ(
        zoomed(300, 300, 201, -1, 0, up, down, true),
        (steps{"move_to 0 100", "line_to 300 100", "move_to 0 50", "line_to 7 50", "move_to 0 50",
               "line_to 2 5", "line_to 4 95", "line_to 6 72", "move_to 0 201", "line_to 7 201",
               "move_to 0 201", "line_to 2 156", "line_to 4 111", "line_to 6 179"}));
    // From plot column 1 the polylines start half a sample left of the view.
    steps from_1 = zoomed(300, 300, 201, -1, 1, up, down, true);
    EXPECT_EQ(std::vector<std::string>(from_1.begin() + 4, from_1.begin() + 8),
              (steps{"move_to -1 50", "line_to 1 5", "line_to 3 95", "line_to 5 72"}));
}

struct geometry_case {
    const char *name;
    std::vector<float> upper, lower;
    int stop_x, height, level, first;
};

std::vector<geometry_case> geometry_cases()
{
    const std::vector<float> odd = values(37, 1), thousand = values(1000, 2);
    const std::vector<std::pair<int, float>> odd_values = {
        {70, NaN}, {75, INF}, {140, -INF}, {141, -INF}, {255, NaN}};
    const std::vector<float> with_nan = values(300, 3, odd_values);
    return {
        {"level 1 from the start, odd count", odd, values(37, 4), 10, 101, 1, 0},
        {"level 1 at the last column", odd, values(37, 4), 10, 101, 1, 18},
        {"level 3 from column 5", values(101, 5), values(101, 6), 40, 120, 3, 5},
        {"level 5, the largest read from the samples", thousand, values(1000, 7), 50, 90, 5, 3},
        {"level 6, the first from the summary", thousand, values(1000, 7), 50, 90, 6, 0},
        {"level 8, the last column short", thousand, values(1000, 7), 50, 90, 8, 1},
        {"2559 samples at level 7: 20 columns", values(2559, 8), values(2559, 9), 20, 80, 7, 0},
        {"2560 samples at level 7: 20 columns", values(2560, 8), values(2560, 9), 20, 80, 7, 0},
        {"2561 samples at level 7: 21 columns", values(2561, 8), values(2561, 9), 20, 80, 7, 0},
        {"2561 samples at level 7 from column 1", values(2561, 8), values(2561, 9), 20, 80, 7, 1},
        {"NaN and infinities inside columns, level 2", with_nan, values(300, 10), 80, 150, 2, 10},
        {"NaN and infinities inside columns, level 6", with_nan, values(300, 10), 80, 150, 6, 0},
        {"NaN and infinities inside columns, level 7", with_nan, with_nan, 80, 150, 7, 0},
        {"a single sample, zoomed out", {2.5f}, {-1}, 10, 50, 1, 0},
        {"a single sample, zoomed in", {2.5f}, {-1}, 10, 50, -4, 0},
        {"zero-width client, zoomed out", thousand, thousand, 0, 90, 3, 7},
        {"zero-width client, zoomed in", thousand, thousand, 0, 90, -2, 7},
        {"a level beyond the summary's", values(100, 11), values(100, 12), 30, 60, 10, 0},
        {"every column to the end", values(5000, 13), values(5000, 14), INT_MAX, 70, 6, 2},
        {"level -1 from the start", values(10, 15), values(10, 16), 30, 60, -1, 0},
        {"level -2 from column 5", values(10, 15), values(10, 16), 30, 60, -2, 5},
        {"level -4 cut by the right edge", values(10, 15), values(10, 16), 30, 60, -4, 17},
        {"level -4 at the last column", values(10, 15), values(10, 16), 30, 60, -4, 144},
        {"level -3 to the end", values(10, 15), values(10, 16), INT_MAX, 60, -3, 3},
    };
}

// Every case, with the summary and without it, gives the steps computed
// sample by sample from the design's mapping.
TEST(plot_geometry_zoomed, columns_span_the_rows_of_their_samples)
{
    for (const geometry_case &c : geometry_cases()) {
        SCOPED_TRACE(c.name);
        int width = c.stop_x == INT_MAX ? 100 : c.stop_x;
        steps want = reference_steps(c.stop_x, width, c.height, c.level, c.first, c.upper, c.lower);
        EXPECT_EQ(zoomed(c.stop_x, width, c.height, c.level, c.first, c.upper, c.lower, true),
                  want);
        EXPECT_EQ(zoomed(c.stop_x, width, c.height, c.level, c.first, c.upper, c.lower, false),
                  want);
    }
}

TEST(plot_geometry_zoomed, level_0_is_the_plot_at_one_sample_a_column)
{
    const std::vector<float> a = values(500, 20, {{7, NaN}, {8, INF}}), b = values(500, 21);
    for (int first : {0, 1, 250, 499}) {
        for (int stop_x : {0, 3, 300, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "first " << first << " stop " << stop_x);
            steps today;
            plot_geometry_until(stop_x, 300, 201, 0.5f, first, 500, a.data(), b.data(), collect,
                                &today);
            EXPECT_EQ(zoomed(stop_x, 300, 201, 0, first, a, b, true), today);
        }
    }
}

// Nothing to start from, or a level the plot cannot take: the splitter only.
TEST(plot_geometry_zoomed, no_column_to_start_from_draws_only_the_splitter)
{
    const std::vector<float> a = values(40, 22);
    const steps splitter = {"move_to 0 50", "line_to 30 50"};
    struct {
        int level, first;
    } cases[] = {{2, -1}, {2, 10}, {-1, 79}, {-5, 0}, {ZOOM_OUT_LIMIT + 1, 0}, {-4, 625}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " first " << c.first);
        EXPECT_EQ(zoomed(30, 30, 101, c.level, c.first, a, a, true), splitter);
    }
    EXPECT_EQ(zoomed(30, 30, 101, 3, 0, {}, {}, true), splitter);
    // The last column there is: drawn.
    EXPECT_GT(zoomed(30, 30, 101, 2, 9, a, a, true).size(), 2u);
    EXPECT_GT(zoomed(30, 30, 101, -1, 78, a, a, true).size(), 2u);
}

TEST(plot_columns, at_every_kind_of_level)
{
    struct {
        int n, level;
        long long columns;
    } cases[] = {{0, 0, 0},
                 {0, -4, 0},
                 {1, -4, 1},
                 {1, 5, 1},
                 {10, 0, 10},
                 {10, 1, 5},
                 {11, 1, 6},
                 {10, -1, 19},
                 {10, -4, 145},
                 {64, 6, 1},
                 {65, 6, 2},
                 {INT_MAX, 31, 1},
                 {INT_MAX, 30, 2},
                 {INT_MAX, 0, INT_MAX},
                 {INT_MAX, -4, 34359738337LL}};
    for (auto c : cases)
        EXPECT_EQ(plot_columns(c.n, c.level), c.columns) << c.n << " at " << c.level;
}

// --- the summary -------------------------------------------------------------

TEST(summary, spans_hold_the_least_and_greatest_of_each_block)
{
    for (int n : {1, 63, 64, 65, 127, 128, 129, 1000, 4097}) {
        SCOPED_TRACE(n);
        std::vector<float> v = values(n, 30 + n, {{n / 2, NaN}, {n - 1, -INF}, {0, INF}});
        std::vector<value_span> s = summary_of(v);
        size_t seen = 0;
        for (int level = SUMMARY_BASE_LEVEL;; level++) {
            int blocks = 0;
            const value_span *spans = summary_level(s.data(), n, level, &blocks);
            ASSERT_NE(spans, nullptr) << "level " << level;
            ASSERT_EQ(blocks, (n + (1 << level) - 1) >> level);
            EXPECT_EQ(spans, s.data() + seen);
            for (int b = 0; b < blocks; b++) {
                float lo = INF, hi = -INF;
                for (int i = b << level; i < std::min(n, (b + 1) << level); i++) {
                    float w = std::isfinite(v[i]) ? v[i] : 0.0f;
                    lo = std::min(lo, w);
                    hi = std::max(hi, w);
                }
                EXPECT_EQ(spans[b].lo, lo) << "level " << level << " block " << b;
                EXPECT_EQ(spans[b].hi, hi) << "level " << level << " block " << b;
            }
            seen += static_cast<size_t>(blocks);
            if (blocks == 1)
                break;
        }
        EXPECT_EQ(seen, s.size());
        int blocks = 0;
        EXPECT_EQ(summary_level(s.data(), n, SUMMARY_BASE_LEVEL - 1, &blocks), nullptr);
        EXPECT_EQ(summary_level(nullptr, n, SUMMARY_BASE_LEVEL, &blocks), nullptr);
    }
}

// The size the header states: for 10^8 samples 3 125 007 spans of 8 bytes,
// both panes' summaries under a tenth of the two arrays.
TEST(summary, size_for_10_to_the_8_samples)
{
    EXPECT_EQ(sizeof(value_span), 8u);
    EXPECT_EQ(summary_spans(100000000), 3125007u);
    const double arrays = 2.0 * 4 * 1e8;
    EXPECT_LT(2.0 * summary_spans(100000000) * sizeof(value_span), arrays / 10);
    EXPECT_EQ(summary_spans(0), 0u);
    EXPECT_EQ(summary_spans(1), 1u);
    EXPECT_EQ(summary_spans(64), 1u);
    EXPECT_EQ(summary_spans(65), 3u);
    // 2^25 + 2^24 + ... + 1 blocks.
    EXPECT_EQ(summary_spans(INT_MAX), (1u << 26) - 1);
}

// --- the levels' range and the view across a change ---------------------------

TEST(zoom_levels, range_by_count_and_width)
{
    struct {
        int n, width, lowest, highest;
    } cases[] = {
        {0, 300, -4, 0},
        {1, 300, -4, 0},
        {300, 300, -4, 0},
        {301, 300, -4, 1},
        {600, 300, -4, 1},
        {601, 300, -4, 2},
        {100000, 1000, -4, 7},
        {5, 0, -4, 3},
        {5, 1, -4, 3},
        {134217728, 1, -4, 27},
        {134217729, 1, -3, 28},
        {INT_MAX, 1920, 0, 21},
        {1073741824, 1920, -1, 20},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " samples in " << c.width);
        EXPECT_EQ(lowest_zoom_level(c.n), c.lowest);
        EXPECT_EQ(highest_zoom_level(c.n, c.width), c.highest);
    }
}

struct anchor_case {
    const char *name;
    int first, x, from, to, n, width, want;
};

TEST(zoom_levels, the_sample_under_the_anchor_stays_under_it)
{
    const anchor_case cases[] = {
        {"out about the middle", 20000, 500, 0, 1, 100000, 1000, 9750},
        {"back in", 9750, 500, 1, 0, 100000, 1000, 20000},
        {"out, held at the start", 100, 500, 0, 1, 100000, 1000, 0},
        {"out, held at the end", 99000, 0, 0, 1, 100000, 1000, 49000},
        {"in, held at the end", 49000, 999, 1, 0, 100000, 1000, 98999},
        {"in from level -1", 10, 3, -1, -2, 100, 50, 23},
        {"Ctrl+0 from level 3", 7, 0, 3, 0, 100000, 1000, 56},
        {"Ctrl+0 from level -4", 35, 0, -4, 0, 100000, 1000, 2},
        {"all fits", 0, 400, 2, 3, 3000, 1000, 0},
        {"no width", 10, 0, 0, 1, 21, 0, 5},
        {"no width, in to the last column", 10, 0, 1, 0, 21, 0, 20},
        {"no width, held at the last column", 20, 5, 0, -1, 21, 0, 40},
    };
    for (const anchor_case &c : cases)
        EXPECT_EQ(zoomed_first(c.first, c.x, c.from, c.to, c.n, c.width), c.want) << c.name;
}

// The property behind the cases above, over many views: unless an end holds
// the view, after zooming out the column under x holds the first sample of
// the one that was there; after zooming in the column under x starts with it.
TEST(zoom_levels, anchoring_over_many_views)
{
    std::mt19937 random(7);
    const int n = 100003, width = 640;
    for (int t = 0; t < 20000; t++) {
        int from = std::uniform_int_distribution<int>(-4, 8)(random);
        int to = from + (random() % 2 ? 1 : -1);
        if (to < -4)
            continue;
        long long columns = plot_columns(n, from), last = std::max(0LL, columns - width);
        int first = static_cast<int>(std::uniform_int_distribution<long long>(0, last)(random));
        int x = std::uniform_int_distribution<int>(0, width - 1)(random);
        int now = zoomed_first(first, x, from, to, n, width);
        long long last_to = std::max(0LL, plot_columns(n, to) - width);
        ASSERT_GE(now, 0);
        ASSERT_LE(now, last_to);
        // Positions in sixteenths of a sample, exact at every level here.
        auto at = [](long long column, int level) {
            return level >= 0 ? (column << level) * 16 : (column << (4 + level));
        };
        long long before = at(first + x, from), after = at(now + x, to);
        if (now == 0 || now == last_to)
            continue;
        if (to > from)
            EXPECT_TRUE(before >= after && before < at(now + x + 1, to))
                << first << " " << x << " " << from << " " << to;
        else
            EXPECT_EQ(after, before) << first << " " << x << " " << from << " " << to;
    }
}

// --- requests through the window ------------------------------------------------

class zoom_test : public viewer_test {
  protected:
    // Loads `count` samples into a client area `width` wide and paints.
    void load_and_paint(int count, int width)
    {
        fake.client_width = width;
        load(values(count, 40));
        paint();
        fake.log.clear();
    }
    void ctrl_wheel(int delta, int client_x)
    {
        plat_wparam w =
            (static_cast<plat_wparam>(static_cast<uint16_t>(delta)) << 16) | PLAT_MK_CONTROL;
        send(MSG_MOUSEWHEEL, w, words(fake.client_left + client_x, fake.client_top + 40));
    }
    void ctrl_key(int key, bool control = true)
    {
        fake.control_down = control;
        send(MSG_KEYDOWN, static_cast<plat_wparam>(key));
        fake.control_down = false;
    }
    void scroll(int code, int thumb = 0)
    {
        send(MSG_HSCROLL, static_cast<plat_wparam>(code) | (static_cast<plat_wparam>(thumb) << 16));
    }
    // The steps of a paint now.
    steps painted()
    {
        fake.log.clear();
        paint();
        return draw_steps();
    }
};

const int NOTCH = PLAT_WHEEL_DELTA;

// Towards the user zooms out, away zooms in, a level a notch about the
// pointer, which the window gets in screen coordinates.  The new range is
// set before the box is moved into it.
TEST_F(zoom_test, ctrl_wheel_zooms_about_the_pointer)
{
    fake.client_left = 1000;
    fake.client_top = 300;
    load_and_paint(100000, 1000);
    state.scroll_pos = 20000;
    ctrl_wheel(-NOTCH, 500);
    EXPECT_EQ(state.zoom_level, 1);
    EXPECT_EQ(state.scroll_pos, 9750);
    EXPECT_EQ(state.scroll_max, 50000 - 1000);
    ASSERT_EQ(fake.log.size(), 4u);
    EXPECT_EQ(steps(fake.log.begin(), fake.log.begin() + 3),
              (steps{"scroll_range 0 49000", "scroll_pos 9750", "invalidate"}));
    EXPECT_EQ(fake.log[3].rfind("default 0x20a 0xff880008 ", 0), 0u);
    ctrl_wheel(NOTCH, 500);
    EXPECT_EQ(state.zoom_level, 0);
    EXPECT_EQ(state.scroll_pos, 20000);
    ctrl_wheel(2 * NOTCH, 0);
    EXPECT_EQ(state.zoom_level, -2);
    EXPECT_EQ(state.scroll_pos, 80000);
    EXPECT_EQ(state.scroll_max, 399997 - 1000);
    // A pointer left of the client area counts as its first column.
    ctrl_wheel(-NOTCH, -300);
    EXPECT_EQ(state.zoom_level, -1);
    EXPECT_EQ(state.scroll_pos, 40000);
}

TEST_F(zoom_test, ctrl_wheel_notches_add_up_and_stop_at_the_ends)
{
    load_and_paint(100000, 1000);
    ctrl_wheel(-NOTCH / 2, 10);
    EXPECT_EQ(state.zoom_level, 0);
    EXPECT_TRUE(log_lines("invalidate").empty());
    ctrl_wheel(-NOTCH / 2, 10);
    EXPECT_EQ(state.zoom_level, 1);
    // Half a notch each way: the change of direction drops the first half.
    ctrl_wheel(-NOTCH / 2, 10);
    ctrl_wheel(NOTCH / 2, 10);
    EXPECT_EQ(state.zoom_level, 1);
    ctrl_wheel(NOTCH / 2, 10);
    EXPECT_EQ(state.zoom_level, 0);
    ctrl_wheel(-NOTCH, 10);
    // Out to the level where the whole file fits, 2^7 samples a column, and
    // no further; a turn there changes nothing, not even by a repaint.
    ctrl_wheel(-20 * NOTCH, 10);
    EXPECT_EQ(state.zoom_level, 7);
    EXPECT_EQ(state.scroll_pos, 0);
    fake.log.clear();
    ctrl_wheel(-NOTCH, 10);
    EXPECT_EQ(fake.log.size(), 1u);
    ctrl_wheel(40 * NOTCH, 10);
    EXPECT_EQ(state.zoom_level, -4);
    fake.log.clear();
    ctrl_wheel(NOTCH, 10);
    EXPECT_EQ(state.zoom_level, -4);
    EXPECT_EQ(fake.log.size(), 1u);
    // Without Ctrl the wheel scrolls, at this level a page of ten columns;
    // the horizontal wheel scrolls with Ctrl too.
    int pos = state.scroll_pos;
    send(MSG_MOUSEWHEEL, static_cast<plat_wparam>(static_cast<uint16_t>(-NOTCH)) << 16);
    EXPECT_EQ(state.scroll_pos, pos + 10);
    send(MSG_MOUSEHWHEEL,
         (static_cast<plat_wparam>(static_cast<uint16_t>(NOTCH)) << 16) | PLAT_MK_CONTROL);
    EXPECT_EQ(state.scroll_pos, pos + 20);
    EXPECT_EQ(state.zoom_level, -4);
}

struct key_case {
    const char *what;
    int key;
    bool control;
    int level_after; // from level 2
};

TEST_F(zoom_test, ctrl_plus_minus_and_0)
{
    const key_case cases[] = {
        {"Ctrl+Plus", KEY_OEM_PLUS, true, 1},
        {"Ctrl+keypad Plus", KEY_ADD, true, 1},
        {"Ctrl+Minus", KEY_OEM_MINUS, true, 3},
        {"Ctrl+keypad Minus", KEY_SUBTRACT, true, 3},
        {"Ctrl+0", KEY_0, true, 0},
        {"Ctrl+keypad 0", KEY_NUMPAD_0, true, 0},
        {"Plus alone", KEY_OEM_PLUS, false, 2},
        {"Minus alone", KEY_SUBTRACT, false, 2},
        {"0 alone", KEY_0, false, 2},
        {"Ctrl+1", '1', true, 2},
    };
    load_and_paint(100000, 1000);
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.what);
        state.zoom_level = 2;
        state.scroll_pos = 1000;
        fake.log.clear();
        ctrl_key(c.key, c.control);
        EXPECT_EQ(state.zoom_level, c.level_after);
        // About the left edge: the sample there stays there.
        EXPECT_EQ(state.scroll_pos, (1000 << 2) >> (c.level_after));
        EXPECT_EQ(log_lines("invalidate").size(), c.level_after == 2 ? 0u : 1u);
    }
    // Ctrl does not stop the scroll keys.
    state.scroll_pos = 5;
    ctrl_key(KEY_RIGHT);
    EXPECT_EQ(state.scroll_pos, 6);
}

TEST_F(zoom_test, nothing_without_a_file_shown)
{
    ctrl_wheel(-NOTCH, 10);
    ctrl_key(KEY_OEM_MINUS);
    ctrl_key(KEY_0);
    EXPECT_EQ(state.zoom_level, 0);
    EXPECT_EQ(fake.log.size(), 3u); // the default processing only
    load_and_paint(1000, 100);
    // While the open dialog runs the lower pane is absent.
    plat_wparam out =
        (static_cast<plat_wparam>(static_cast<uint16_t>(-NOTCH)) << 16) | PLAT_MK_CONTROL;
    fake.log.clear();
    cancel_open({{MSG_MOUSEWHEEL, out, 0}, {MSG_KEYDOWN, KEY_OEM_MINUS, 0}});
    EXPECT_TRUE(log_lines("scroll_range").empty());
}

// A new file, or a cancelled dialog, shows one sample a column from the
// first; a transform keeps the level and the view and repaints the lower
// pane's columns from its new summary.
TEST_F(zoom_test, open_resets_the_level_and_transforms_keep_it)
{
    load_and_paint(5000, 100);
    ctrl_wheel(-3 * NOTCH, 50);
    ASSERT_EQ(state.zoom_level, 3);
    state.scroll_pos = 200;
    send(MSG_COMMAND, CMD_POWER_SPECTRUM);
    EXPECT_EQ(state.zoom_level, 3);
    EXPECT_EQ(state.scroll_pos, 200);
    EXPECT_EQ(painted(),
              reference_steps(100, 100, state.client_height, 3, 200, samples(), display()));
    // At 64 samples a column and beyond the columns come from the summary.
    ctrl_key(KEY_OEM_MINUS);
    ctrl_key(KEY_OEM_MINUS);
    ctrl_key(KEY_OEM_MINUS);
    ASSERT_EQ(state.zoom_level, 6);
    send(MSG_COMMAND, CMD_PHASE_SPECTRUM);
    EXPECT_EQ(painted(),
              reference_steps(100, 100, state.client_height, 6, 0, samples(), display()));
    cancel_open();
    EXPECT_EQ(state.zoom_level, 0);
    EXPECT_EQ(state.scroll_pos, 0);
    ctrl_key(KEY_OEM_MINUS);
    open(data_file("new.dat", values(700, 41)));
    EXPECT_EQ(state.zoom_level, 0);
    EXPECT_EQ(state.scroll_pos, 0);
}

// Zoomed out and in again from the first sample, Ctrl+0 gives back the very
// steps of the plot at one sample a column.
TEST_F(zoom_test, ctrl_0_gives_back_todays_picture)
{
    load_and_paint(3000, 300);
    steps today = painted();
    ctrl_wheel(-4 * NOTCH, 120);
    EXPECT_NE(painted(), today);
    ctrl_wheel(6 * NOTCH, 0);
    EXPECT_EQ(state.zoom_level, -2);
    EXPECT_NE(painted(), today);
    ctrl_key(KEY_0);
    EXPECT_EQ(state.zoom_level, 0);
    EXPECT_EQ(state.scroll_pos, 0);
    EXPECT_EQ(painted(), today);
}

// A paint at each level draws what the geometry gives, columns read from
// the summary; scrolling counts columns; the view never starts past the
// last column.
TEST_F(zoom_test, paint_and_scroll_at_every_level)
{
    const int n = 20000, width = 300;
    load_and_paint(n, width);
    const std::vector<float> v = samples();
    for (int level = -4; level <= highest_zoom_level(n, width); level++) {
        SCOPED_TRACE(level);
        state.zoom_level = level;
        state.scroll_pos = 0;
        paint();
        const long long columns = plot_columns(n, level);
        ASSERT_EQ(state.scroll_max, columns - width);
        const int last = static_cast<int>(std::max(0LL, columns - width));
        struct {
            int code, from, to;
        } moves[] = {{SCROLL_LINERIGHT, 0, std::min(1, last)},
                     {SCROLL_PAGERIGHT, 0, std::min(10, last)},
                     {SCROLL_PAGELEFT, 15, std::min(15, last) > 10 ? std::min(15, last) - 10 : 0},
                     {SCROLL_LINELEFT, 0, 0},
                     {SCROLL_PAGERIGHT, last, last}};
        for (auto m : moves) {
            state.scroll_pos = std::min(m.from, last);
            scroll(m.code);
            EXPECT_EQ(state.scroll_pos, m.to) << "code " << m.code << " from " << m.from;
        }
        send(MSG_KEYDOWN, KEY_END);
        EXPECT_EQ(state.scroll_pos, last);
        EXPECT_EQ(painted(), reference_steps(width, width, state.client_height, level, last, v, v));
        // A thumb beyond the plot is held at its last column.
        fake.use_full_thumb = true;
        fake.full_thumb = INT_MAX;
        scroll(SCROLL_THUMBTRACK, 0xFFFF);
        EXPECT_EQ(state.scroll_pos, columns - 1);
        fake.use_full_thumb = false;
    }
}

// At two levels whose plots have more than 65 535 columns the thumb's
// position comes whole from the platform, not cut to the message's 16 bits.
TEST_F(zoom_test, thumb_beyond_16_bits_at_other_levels)
{
    load_and_paint(300000, 1000);
    for (int level : {-4, 1}) {
        SCOPED_TRACE(level);
        state.zoom_level = level;
        paint();
        ASSERT_GT(state.scroll_max, 65535);
        fake.use_full_thumb = true;
        fake.full_thumb = state.scroll_max - 3;
        scroll(SCROLL_THUMBTRACK, (state.scroll_max - 3) & 0xFFFF);
        EXPECT_EQ(state.scroll_pos, state.scroll_max - 3);
        EXPECT_EQ(fake.bar_pos, state.scroll_max - 3);
        fake.use_full_thumb = false;
    }
}

// A wider window lowers a level past the new highest one, about the left
// edge, and keeps the view inside the plot.
TEST_F(zoom_test, widening_holds_the_level_within_its_range)
{
    load_and_paint(100000, 500);
    ctrl_wheel(-20 * NOTCH, 0);
    ASSERT_EQ(state.zoom_level, 8);
    fake.client_width = 1000;
    send(MSG_SIZE, 0, words(1000, fake.client_height));
    EXPECT_EQ(state.zoom_level, 7);
    EXPECT_EQ(state.scroll_pos, 0);
    ctrl_key(KEY_0);
    send(MSG_KEYDOWN, KEY_END);
    EXPECT_EQ(state.scroll_pos, 99000);
    ctrl_wheel(-NOTCH, 999);
    EXPECT_EQ(state.scroll_pos, 49000);
    fake.client_width = 400;
    send(MSG_SIZE, 0, words(400, fake.client_height));
    EXPECT_EQ(state.zoom_level, 1);
    EXPECT_EQ(state.scroll_pos, 49000);
}

} // namespace
