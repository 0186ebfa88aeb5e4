// paint_bench.cpp - the work of one paint of 10^7 samples against two
// linear passes over the arrays (the bounds scan that every paint makes):
// the drawing steps a paint replays (polylines stopping at the right edge of
// a 1920-pixel client area) and, for comparison, the full step sequence of
// plot_geometry.  Beside them, the paint zoomed out until the whole file
// fits (columns from the panes' min/max summaries, and for comparison read
// from the arrays), zoomed in to sixteen columns a sample, and the building
// of one pane's summary against one linear pass over its array.  The
// platform calls around them are a fixed handful.
#include "bench_common.h"
#include "median_table.h"
#include "plot.h"
#include "summary.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int SAMPLES = 10000000;
const int WIDTH = 1920;
const int HEIGHT = 1000;

// The input shared by the paint, scan and summary benchmarks: one array and one summary per pane.
// The constructor sizes all four vectors before its body runs, because build_summary writes
// through a bare pointer and cannot grow its output.
struct arrays {
    std::vector<float> samples, display;
    std::vector<value_span> samples_summary, display_summary;
    arrays()
        : samples(SAMPLES), display(SAMPLES), samples_summary(summary_spans(SAMPLES)),
          display_summary(summary_spans(SAMPLES))
    {
        // Both signals are fixed, so runs are comparable. The first is a sine with a period of
        // about 6283 samples; the second is a ramp repeating every 1000 samples, from -500 at i =
        // 0 to 499 at i = 999.
        for (int i = 0; i < SAMPLES; i++) {
            samples[i] = std::sin(0.001f * static_cast<float>(i));
            display[i] = static_cast<float>(i % 1000) - 500.0f;
        }
        // The summaries have to come after the fill, since they are computed from the values and
        // are not updated later.
        build_summary(samples.data(), samples_summary.data(), SAMPLES);
        build_summary(display.data(), display_summary.data(), SAMPLES);
    }
};

// The level at which 10^7 samples fit the width: 2^13 samples a column.
const int FIT_LEVEL = highest_zoom_level(SAMPLES, WIDTH);

// Builds the arrays on the first call and returns the same object afterwards. The benchmarks call
// it before their timing loop, so neither the fill nor the summaries count towards a measured
// time.
const arrays &data()
{
    static const arrays a;
    return a;
}

// Counts the steps, as a device context would take them.
void count_step(void *context, draw_step step)
{
    // The context is the caller's `steps` variable, which must be a long. The masked y contributes
    // zero, so the count rises by exactly one per step.
    long *n = static_cast<long *>(context);
    *n += 1 + (step.y & 0);
}

void bm_two_passes(benchmark::State &state)
{
    const arrays &a = data();
    for (auto _ : state) {
        // The bounds are otherwise unused; DoNotOptimize keeps the compiler from discarding the
        // scans that are being timed.
        pane_range u = pane_bounds(a.samples.data(), SAMPLES);
        pane_range l = pane_bounds(a.display.data(), SAMPLES);
        benchmark::DoNotOptimize(u);
        benchmark::DoNotOptimize(l);
    }
}

void bm_paint_steps(benchmark::State &state)
{
    const arrays &a = data();
    long steps = 0;
    for (auto _ : state) {
        // Reset in each iteration, so that the counter set after the loop is the number of steps
        // in one paint and not a sum over the iterations.
        steps = 0;
        plot_geometry_until(WIDTH, WIDTH, HEIGHT, 0.5f, 0, SAMPLES, a.samples.data(),
                            a.display.data(), count_step, &steps);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps);
}

void bm_full_geometry(benchmark::State &state)
{
    const arrays &a = data();
    long steps = 0;
    for (auto _ : state) {
        steps = 0;
        plot_geometry(WIDTH, HEIGHT, 0.5f, 0, SAMPLES, a.samples.data(), a.display.data(),
                      count_step, &steps);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps);
}

// A paint's steps at `level` from column 0, columns from the summaries or
// from the arrays.
void paint_at(benchmark::State &state, int level, bool summarised)
{
    const arrays &a = data();
    // A null summary pointer makes the pane read its columns from the array. Both panes switch
    // together, so the two fit benchmarks differ in nothing else.
    pane_source upper = {a.samples.data(), summarised ? a.samples_summary.data() : nullptr};
    pane_source lower = {a.display.data(), summarised ? a.display_summary.data() : nullptr};
    long steps = 0;
    for (auto _ : state) {
        steps = 0;
        plot_geometry_zoomed(WIDTH, WIDTH, HEIGHT, 0.5f, level, 0, SAMPLES, upper, lower,
                             count_step, &steps);
        benchmark::DoNotOptimize(steps);
    }
    state.counters["steps"] = static_cast<double>(steps);
}

void bm_paint_fit(benchmark::State &state)
{
    // With 2^13 samples a column, 10^7 samples take 1221 columns, which fit in 1920; 2^12 would
    // take 2442.
    paint_at(state, FIT_LEVEL, true);
}

void bm_paint_fit_from_arrays(benchmark::State &state)
{
    paint_at(state, FIT_LEVEL, false);
}

void bm_paint_in_16(benchmark::State &state)
{
    // Negative levels zoom in. At sixteen columns a sample, the 1920 columns span only 120
    // samples.
    paint_at(state, -ZOOM_IN_LEVELS, true);
}

void bm_one_pass(benchmark::State &state)
{
    const arrays &a = data();
    for (auto _ : state) {
        // Scans the same array that bm_build_summary reads, so that their ratio compares work on
        // identical data.
        pane_range r = pane_bounds(a.display.data(), SAMPLES);
        benchmark::DoNotOptimize(r);
    }
}

void bm_build_summary(benchmark::State &state)
{
    const arrays &a = data();
    // Allocated once outside the loop, so the time covers the building alone; each iteration
    // overwrites the same spans.
    std::vector<value_span> summary(summary_spans(SAMPLES));
    for (auto _ : state) {
        build_summary(a.display.data(), summary.data(), SAMPLES);
        // The result lies in memory and not in a returned value, hence a memory barrier where the
        // other benchmarks use DoNotOptimize.
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // These names are also the keys for reporter.median below. A name changed in one place only
    // yields -1 there, and the table rows that depend on it disappear.
    benchmark::RegisterBenchmark("two_passes", bm_two_passes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("paint_steps", bm_paint_steps)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_geometry", bm_full_geometry)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("paint_fit", bm_paint_fit)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("paint_fit_from_arrays", bm_paint_fit_from_arrays)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("paint_in_16", bm_paint_in_16)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("one_pass", bm_one_pass)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("build_summary", bm_build_summary)->Unit(benchmark::kMillisecond);
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;

    // A median is -1 when the benchmark has no recorded time, for example because a filter left it
    // out or it failed.
    const double scan = reporter.median("two_passes");
    const double paint = reporter.median("paint_steps");
    const double full = reporter.median("full_geometry");
    std::printf(
        "\n-- ratios\n\npainting 10^7 samples in a client area %d x %d, medians of one run\n\n",
        WIDTH, HEIGHT);
    std::printf("| work | time | steps | this / two passes (target for a paint <= 2) |\n");
    std::printf("| --- | ---: | ---: | ---: |\n");
    // The rows need all three medians: a missing one would give a meaningless ratio, so only the
    // heading is printed then.
    if (scan > 0 && paint > 0 && full > 0) {
        std::printf("| two passes over the arrays (bounds) | %s | - | 1.00 |\n",
                    readable_time(scan).c_str());
        // The step count is computed here, not read from the benchmark's counter: 6 + 2 * 1921 =
        // 3848. A change in the steps plot_geometry_until emits must be carried over by hand.
        std::printf("| paint: steps up to the right edge | %s | %d | %.2f |\n",
                    readable_time(paint).c_str(), 6 + 2 * (WIDTH + 1), paint / scan);
        std::printf("| plot_geometry: every step | %s | %d | %.2f |\n", readable_time(full).c_str(),
                    6 + 2 * SAMPLES, full / scan);
    }

    const double fit = reporter.median("paint_fit");
    const double fit_arrays = reporter.median("paint_fit_from_arrays");
    const double in16 = reporter.median("paint_in_16");
    const double pass = reporter.median("one_pass");
    const double build = reporter.median("build_summary");
    std::printf("\nzoomed: the whole file in %d columns (2^%d samples a column) and sixteen\n"
                "columns a sample, against the paint at one sample a column\n\n",
                WIDTH, FIT_LEVEL);
    std::printf(
        "| work | time | this / paint at one sample a column (target for the fit <= 2) |\n");
    std::printf("| --- | ---: | ---: |\n");
    // This table divides by the ordinary paint instead of the two passes, so it also depends on
    // paint_steps having run.
    if (paint > 0 && fit > 0 && fit_arrays > 0 && in16 > 0) {
        std::printf("| paint at one sample a column | %s | 1.00 |\n", readable_time(paint).c_str());
        std::printf("| paint of the whole file, columns from the summaries | %s | %.2f |\n",
                    readable_time(fit).c_str(), fit / paint);
        std::printf("| the same, columns read from the arrays | %s | %.2f |\n",
                    readable_time(fit_arrays).c_str(), fit_arrays / paint);
        std::printf("| paint at sixteen columns a sample | %s | %.2f |\n",
                    readable_time(in16).c_str(), in16 / paint);
    }
    // The size is for one pane, in units of 10^6 bytes; the arrays object holds two such
    // summaries.
    std::printf("\nbuilding one pane's summary of 10^7 samples (%zu spans, %.1f MB)\n\n",
                summary_spans(SAMPLES), summary_spans(SAMPLES) * sizeof(value_span) / 1e6);
    std::printf("| work | time | this / one pass (target <= 2) |\n");
    std::printf("| --- | ---: | ---: |\n");
    if (pass > 0 && build > 0) {
        std::printf("| one pass over the array (its bounds) | %s | 1.00 |\n",
                    readable_time(pass).c_str());
        std::printf("| building its summary | %s | %.2f |\n", readable_time(build).c_str(),
                    build / pass);
    }
    // The targets are only printed in the headings; missing one does not change the exit status.
    return 0;
}
