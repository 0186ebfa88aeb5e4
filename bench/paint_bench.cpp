// paint_bench.cpp - the work of one paint of 10^7 samples against two
// linear passes over the arrays (the bounds scan that every paint makes):
// the drawing steps a paint replays (polylines stopping at the right edge of
// a 1920-pixel client area) and, for comparison, the full step sequence of
// plot_geometry.  The platform calls around them are a fixed handful.
#include "bench_common.h"
#include "median_table.h"
#include "plot.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int SAMPLES = 10000000;
const int WIDTH = 1920;
const int HEIGHT = 1000;

struct arrays {
    std::vector<float> samples, display;
    arrays() : samples(SAMPLES), display(SAMPLES)
    {
        for (int i = 0; i < SAMPLES; i++) {
            samples[i] = std::sin(0.001f * static_cast<float>(i));
            display[i] = static_cast<float>(i % 1000) - 500.0f;
        }
    }
};

const arrays &data()
{
    static const arrays a;
    return a;
}

// Counts the steps, as a device context would take them.
void count_step(void *context, draw_step step)
{
    long *n = static_cast<long *>(context);
    *n += 1 + (step.y & 0);
}

void bm_two_passes(benchmark::State &state)
{
    const arrays &a = data();
    for (auto _ : state) {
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

} // namespace

int main(int argc, char **argv)
{
    benchmark::RegisterBenchmark("two_passes", bm_two_passes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("paint_steps", bm_paint_steps)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_geometry", bm_full_geometry)->Unit(benchmark::kMillisecond);
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;

    const double scan = reporter.median("two_passes");
    const double paint = reporter.median("paint_steps");
    const double full = reporter.median("full_geometry");
    std::printf(
        "\n-- ratios\n\npainting 10^7 samples in a client area %d x %d, medians of one run\n\n",
        WIDTH, HEIGHT);
    std::printf("| work | time | steps | this / two passes (target for a paint <= 2) |\n");
    std::printf("| --- | ---: | ---: | ---: |\n");
    if (scan > 0 && paint > 0 && full > 0) {
        std::printf("| two passes over the arrays (bounds) | %s | - | 1.00 |\n",
                    readable_time(scan).c_str());
        std::printf("| paint: steps up to the right edge | %s | %d | %.2f |\n",
                    readable_time(paint).c_str(), 6 + 2 * (WIDTH + 1), paint / scan);
        std::printf("| plot_geometry: every step | %s | %d | %.2f |\n", readable_time(full).c_str(),
                    6 + 2 * SAMPLES, full / scan);
    }
    return 0;
}
