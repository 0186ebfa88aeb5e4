// plot_test.cpp - plot geometry, pane bounds and painting.
#include "plot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "state.h"
#include "support.h"

namespace {

using plot_test = viewer_test;
using steps = std::vector<std::string>;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

void collect(void *context, draw_step step)
{
    static_cast<steps *>(context)->push_back((step.kind == DRAW_MOVE_TO ? "move_to " : "line_to ") +
                                             std::to_string(step.x) + " " + std::to_string(step.y));
}

steps geometry(int width, int height, float ratio, int scroll_pos, const std::vector<float> &upper,
               const std::vector<float> &lower)
{
    steps out;
    plot_geometry(width, height, ratio, scroll_pos, static_cast<int>(upper.size()), upper.data(),
                  lower.data(), collect, &out);
    return out;
}

// The y of every step, in order.
std::vector<int> rows(const steps &s)
{
    std::vector<int> ys;
    for (const std::string &line : s)
        ys.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    return ys;
}

// The steps a paint of a client area `width` wide replays, taken from the
// whole geometry by position: the splitter and the upper zero line (4
// steps), the upper polyline's `points` steps, the lower zero line (2) and
// the lower polyline's `points`; of each polyline only the points of
// columns 0 to width, since one point at the right edge ends it.
steps on_screen(const steps &all, std::size_t points, int width)
{
    const std::size_t kept = std::min<std::size_t>(points, static_cast<std::size_t>(width) + 1);
    steps out(all.begin(), all.begin() + 4 + kept);
    auto lower = all.begin() + 4 + points;
    out.insert(out.end(), lower, lower + 2 + kept);
    return out;
}

const std::vector<float> EXAMPLE_SAMPLES = {0, 1, -1, -0.5f};
const std::vector<float> EXAMPLE_DISPLAY = {0, 2, 4, 1};

const steps EXAMPLE_STEPS = {
    "move_to 0 100", "line_to 300 100", "move_to 0 50",  "line_to 4 50",  "move_to 0 50",
    "line_to 1 5",   "line_to 2 95",    "line_to 3 72",  "move_to 0 201", "line_to 4 201",
    "move_to 0 201", "line_to 1 156",   "line_to 2 111", "line_to 3 179",
};

TEST(plot_fill, is_the_float_nearest_to_0_9)
{
    uint32_t bits;
    std::memcpy(&bits, &PLOT_FILL, sizeof bits);
    EXPECT_EQ(bits, 0x3F666666u);
}

TEST(plot_geometry, example_300_by_201)
{
    EXPECT_EQ(geometry(300, 201, 0.5f, 0, EXAMPLE_SAMPLES, EXAMPLE_DISPLAY), EXAMPLE_STEPS);
}

TEST(plot_geometry, example_from_scroll_pos_1)
{
    EXPECT_EQ(geometry(300, 201, 0.5f, 1, EXAMPLE_SAMPLES, EXAMPLE_DISPLAY),
              (steps{"move_to 0 100", "line_to 300 100", "move_to 0 50", "line_to 4 50",
                     "move_to 0 5", "line_to 1 95", "line_to 2 72", "move_to 0 201",
                     "line_to 4 201", "move_to 0 156", "line_to 1 111", "line_to 2 179"}));
}

TEST(plot_geometry, largest_value_0_scales_as_1)
{
    std::vector<float> a = {-2, 0, -1};
    EXPECT_EQ(rows(geometry(300, 201, 0.5f, 0, a, a)),
              (std::vector<int>{100, 100, 34, 34, 93, 34, 63, 135, 135, 194, 135, 164}));
}

TEST(plot_geometry, gain_keeps_single_precision)
{
    // 6 * PLOT_FILL lies halfway between two floats and rounds to even:
    // 5 is drawn 26 rows up, where a double gain would give 27.
    std::vector<float> a = {0, 1, 5};
    std::vector<int> ys = rows(geometry(100, 61, 0.5f, 0, a, a));
    ASSERT_EQ(ys.size(), 12u);
    EXPECT_EQ(ys[2], 30);  // upper zero line
    EXPECT_EQ(ys[6], 4);   // upper pane, value 5
    EXPECT_EQ(ys[7], 61);  // lower zero line
    EXPECT_EQ(ys[11], 35); // lower pane, value 5
}

TEST(plot_geometry, offset_keeps_single_precision)
{
    // Height 21 gives both panes the factor 10; the floats nearest to -0.7
    // and 0.3 differ by exactly 1, so k = 10.  min x k = -6.99999988 rounds
    // to the float -7: the zero lines lie 7 rows above the base lines 10
    // and 21, where an offset kept in double would truncate to -6.  The
    // gain 10 x PLOT_FILL rounds to 9.
    std::vector<float> a = {-0.7f, 0.3f};
    EXPECT_EQ(
        geometry(50, 21, 0.5f, 0, a, a),
        (steps{"move_to 0 10", "line_to 50 10", "move_to 0 3", "line_to 2 3", "move_to 0 9",
               "line_to 1 1", "move_to 0 14", "line_to 2 14", "move_to 0 20", "line_to 1 12"}));
}

// Cases where a product or a difference formed in single precision would
// move a row, with the rows worked out from the mapping's rules (products
// and differences of floats in double, k, offset and gain rounded to float).
struct double_case {
    const char *name;
    int height;
    float ratio;
    std::vector<float> values; // both panes
    std::vector<int> rows;
};

const double_case DOUBLE_CASES[] = {
    // 10 x 0.9f is 8.99999976 in double, 9 in float.
    {"height x ratio for the splitter", 10, 0.9f, {-0.5f, 1}, {8, 8, 6, 6, 8, 2, 10, 10, 10, 10}},
    // (11 - 1) x 0.3f rounded to float gives another k, and the zero line
    // and a point move up a row.
    {"height factor of the upper pane",
     11,
     0.3f,
     {0.14f, 0.2f},
     {3, 3, 10, 10, 4, 1, 27, 27, 13, 7}},
    // 1 - 0.15f rounded to float before the product.
    {"1 - ratio of the lower pane",
     10,
     0.15f,
     {-0.8f, -0.74f},
     {1, 1, -17, -17, -1, -3, -91, -91, 0, -7}},
    // gain x v just below 5 in double, 5 in float.
    {"gain x value", 17, 0.15f, {0.01f, 1.0f / 28}, {2, 2, 2, 2, 2, 0, 22, 22, 18, 6}},
    // max - min of +-2^127 overflows a float; in double the pane is scaled
    // as +-1 is, exactly (k = 25 x 2^-126, offset -50, gain 22.5 x 2^-126).
    {"max - min near the float limit",
     201,
     0.5f,
     {0x1p127f, -0x1p127f},
     {100, 100, 50, 50, 5, 95, 151, 151, 106, 196}},
};

TEST(plot_geometry, products_and_differences_are_formed_in_double)
{
    for (const double_case &c : DOUBLE_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(geometry(40, c.height, c.ratio, 0, c.values, c.values)), c.rows);
    }
    // The last case drawn as +-1 is.
    EXPECT_EQ(rows(geometry(40, 201, 0.5f, 0, {1, -1}, {1, -1})), DOUBLE_CASES[4].rows);
}

TEST(plot_geometry, nan_lies_on_the_zero_line)
{
    std::vector<float> a = {0, NaN, 1, -1};
    std::vector<int> ys = rows(geometry(300, 201, 0.5f, 0, a, a));
    EXPECT_EQ(ys,
              (std::vector<int>{100, 100, 50, 50, 50, 50, 5, 95, 151, 151, 151, 151, 106, 196}));
}

TEST(plot_geometry, flat_arrays_lie_on_the_base_line)
{
    // Zeros, and a constant whose divisor is 0; infinities truncate to 0.
    for (float v : {0.0f, 3.0f, -7.5f}) {
        SCOPED_TRACE(v);
        std::vector<float> a = {v, v, v};
        EXPECT_EQ(rows(geometry(300, 201, 0.5f, 0, a, a)),
                  (std::vector<int>{100, 100, 100, 100, 100, 100, 100, 201, 201, 201, 201, 201}));
    }
}

TEST(plot_geometry, runs_past_the_right_edge)
{
    std::vector<float> a(10);
    for (int i = 0; i < 10; i++)
        a[i] = static_cast<float>(i);
    steps s = geometry(3, 100, 0.5f, 2, a, a);
    ASSERT_EQ(s.size(), 2u * (10 - 2) + 6);
    EXPECT_EQ(s[1], "line_to 3 50");
    EXPECT_EQ(s[3], "line_to 10 50"); // zero lines end at the sample count
    EXPECT_EQ(s[11].substr(0, 10), "line_to 7 ");
    EXPECT_EQ(s.back().substr(0, 10), "line_to 7 ");
}

TEST(plot_geometry, no_sample_to_start_from_draws_only_the_splitter)
{
    std::vector<float> none;
    EXPECT_EQ(geometry(300, 201, 0.5f, 0, none, none), (steps{"move_to 0 100", "line_to 300 100"}));
    for (int p : {-1, 4, 5}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(geometry(300, 201, 0.5f, p, EXAMPLE_SAMPLES, EXAMPLE_DISPLAY),
                  (steps{"move_to 0 100", "line_to 300 100"}));
    }
}

TEST(plot_geometry, rows_beyond_32_bits_saturate)
{
    // A nearly constant array of large values in a tall window.
    std::vector<float> high = {1e6f, 1e6f + 0.0625f};
    std::vector<float> low = {-1e6f, -1e6f + 0.0625f};
    std::vector<int> ys = rows(geometry(10, 2000000000, 0.5f, 0, high, low));
    EXPECT_EQ(ys, (std::vector<int>{1000000000, 1000000000, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                    INT_MIN, INT_MIN, INT_MIN, INT_MIN}));
}

TEST(plot_geometry, infinite_values_do_not_upset_the_pane)
{
    std::vector<float> a = {INF, 1, -INF};
    std::vector<int> ys = rows(geometry(10, 201, 0.5f, 0, a, a));
    EXPECT_EQ(ys.size(), 12u);
    EXPECT_EQ(ys[2], 100); // k = 0 and offset NaN: all on the base line
    EXPECT_EQ(ys[5], 100);
}

struct bounds_case {
    const char *name;
    std::vector<float> values;
    float min, max;
};

TEST(pane_bounds, nan_and_zero_rules)
{
    const bounds_case cases[] = {
        {"plain", {3, -1, 2}, -1, 3},
        {"largest 0", {-2, 0, -1}, -2, 1},
        {"largest -0", {-2, -0.0f}, -2, 1},
        {"all negative", {-2, -3}, -3, -2},
        {"NaN in the middle", {0, NaN, 1, -1}, -1, 1},
        {"NaN last", {0, 2, NaN}, 0, 1},
        {"NaN first stays the minimum", {NaN, 1, 2}, NaN, 2},
        {"all NaN", {NaN, NaN}, NaN, 1},
    };
    for (const bounds_case &c : cases) {
        SCOPED_TRACE(c.name);
        pane_range r = pane_bounds(c.values.data(), static_cast<int>(c.values.size()));
        if (std::isnan(c.min))
            EXPECT_TRUE(std::isnan(r.min));
        else
            EXPECT_EQ(r.min, c.min);
        EXPECT_EQ(r.max, c.max);
    }
}

TEST_F(plot_test, paint_draws_the_example_and_sets_the_range)
{
    load(EXAMPLE_SAMPLES);
    std::memcpy(state.display, EXAMPLE_DISPLAY.data(), 4 * sizeof(float));
    EXPECT_EQ(send(MSG_PAINT), DEFAULT_RESULT);
    steps expected = {"begin_paint", "scroll_range 0 0"};
    expected.insert(expected.end(), EXAMPLE_STEPS.begin(), EXAMPLE_STEPS.end());
    expected.push_back("end_paint");
    expected.push_back("default 0xf 0x0 0x0");
    EXPECT_EQ(fake.log, expected);
    EXPECT_EQ(state.scroll_max, 4 - 300);
    EXPECT_EQ(state.client_height, 201);
}

TEST_F(plot_test, paint_without_both_arrays_draws_nothing)
{
    state.client_height = 77;
    state.scroll_max = 5;
    paint();
    EXPECT_EQ(fake.log, (steps{"begin_paint", "end_paint", "default 0xf 0x0 0x0"}));
    EXPECT_EQ(state.client_height, 77);
    EXPECT_EQ(state.scroll_max, 5);
}

TEST_F(plot_test, showing_the_bar_runs_a_nested_size_change_and_paint)
{
    std::vector<float> a(400, 0.0f);
    a[0] = 1;
    load(a);
    fake.log.clear();
    paint();
    // The bar takes 17 rows: both paints draw at the new height, 184.
    steps expected = {"begin_paint",  "scroll_range 0 100", "size 300 184",
                      "scroll_pos 0", "begin_paint",        "scroll_range 0 100"};
    steps nested = on_screen(geometry(300, 184, 0.5f, 0, a, a), a.size(), 300);
    // The polylines run from column 0 to the right edge, 300.
    ASSERT_EQ(nested.size(), 6u + 2 * 301);
    EXPECT_EQ(nested[4 + 300], "line_to 300 92");
    EXPECT_EQ(nested.back(), "line_to 300 184");
    expected.insert(expected.end(), nested.begin(), nested.end());
    expected.insert(expected.end(), {"end_paint", "default 0x5 0x0 0xb8012c"});
    expected.insert(expected.end(), nested.begin(), nested.end());
    expected.insert(expected.end(), {"end_paint", "default 0xf 0x0 0x0"});
    EXPECT_EQ(fake.log, expected);
    EXPECT_EQ(state.client_height, 184);
    EXPECT_EQ(state.scroll_max, 100);
}

TEST_F(plot_test, hiding_the_bar_after_a_smaller_file_repaints_inside)
{
    fake.client_width = 10;
    load(std::vector<float>(50, 2.0f));
    paint();
    ASSERT_TRUE(fake.bar_visible);
    send(MSG_HSCROLL, SCROLL_THUMBTRACK | (40 << 16));
    ASSERT_EQ(state.scroll_pos, 40);

    open(data_file("small.dat", {1, 2, 3}));
    fake.log.clear();
    paint();
    EXPECT_FALSE(fake.bar_visible);
    EXPECT_EQ(log_lines("begin_paint").size(), 2u);
    EXPECT_EQ(log_lines("size"), steps{"size 10 201"});
    EXPECT_EQ(state.client_height, 201);
    EXPECT_EQ(state.scroll_max, 3 - 10);
    EXPECT_EQ(draw_steps(), [] {
        steps twice = geometry(10, 201, 0.5f, 0, {1, 2, 3}, {1, 2, 3});
        steps once = twice;
        twice.insert(twice.end(), once.begin(), once.end());
        return twice;
    }());
}

// A paint of many more samples than columns replays the steps inside the
// client area only: the same segments there, in two calls per column.
TEST_F(plot_test, paint_of_many_samples_draws_only_the_client_area)
{
    std::vector<float> a(100000), b(100000);
    for (std::size_t i = 0; i < a.size(); i++) {
        a[i] = std::sin(0.01f * static_cast<float>(i)) * static_cast<float>(i % 97);
        b[i] = std::cos(0.003f * static_cast<float>(i));
    }
    load(a);
    std::memcpy(state.display, b.data(), b.size() * sizeof(float));
    paint(); // shows the scroll bar, with a nested paint
    for (int scroll : {0, 777, 99990}) {
        state.scroll_pos = scroll;
        fake.log.clear();
        paint();
        const int width = fake.client_width;
        const steps all = geometry(width, state.client_height, 0.5f, scroll, a, b);
        const steps drawn = draw_steps();
        EXPECT_EQ(drawn, on_screen(all, a.size() - scroll, width)) << "scroll " << scroll;
        // Splitter and zero lines 6 steps, each polyline at most the points
        // at columns 0 .. width.
        const std::size_t points = std::min<std::size_t>(a.size() - scroll, width + 1);
        EXPECT_EQ(drawn.size(), 6 + 2 * points) << "scroll " << scroll;
        // Every segment left out lies at or right of column width.
        std::size_t kept = 0;
        for (const std::string &line : all) {
            if (kept < drawn.size() && line == drawn[kept]) {
                kept++;
                continue;
            }
            EXPECT_GE(std::stoi(line.substr(line.find(' ') + 1)), width + 1) << line;
        }
    }
}

} // namespace
