// fht_any_bench.cpp - fht at counts that are not powers of two against
// FFTW's single-precision DHT of the same count (planned beforehand with
// FFTW_MEASURE, timed for execute alone) and against fht at the nearest
// power of two, all in this one process; after the run, a table of the
// ratios from the medians of that same run.
//
// Each fht call starts from the same samples: the copy of N floats into the
// transformed array is part of every fht time (small against the transform);
// FFTW runs out of place and needs none.
#include "bench_common.h"
#include "median_table.h"
#include "velkor.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct any_count {
    int n;
    const char *what;
    double before_us; // the time the issue gives for this count, or 0
};

const any_count counts[] = {
    {1000, "1000", 10.6},
    {1536, "1536 = 3·2^9", 10.3},
    {3072, "3072 = 3·2^10", 0},
    {196608, "196608 = 3·2^16", 0},
    {4095, "4095 = 3²·5·7·13", 104},
    {15625, "15625 = 5^6", 0},
    {390625, "390625 = 5^8", 0},
    {17017, "17017 = 7·11·13·17", 0},
    {65537, "65537 (prime)", 7950},
    {100003, "100003 (prime)", 0},
    {100000, "100000", 1760},
    {999983, "999983 (prime)", 244000},
    {1000000, "10^6", 13600},
};

// The power of two nearest n, the larger one on a tie.
int nearest_pow2(int n)
{
    int below = 1;
    while (below * 2 <= n)
        below *= 2;
    return n - below < 2 * below - n ? below : 2 * below;
}

// One FFTW DHT plan per count, made with FFTW_MEASURE the first time and
// kept for every repetition, its input filled after planning.
struct fftw_dht_case {
    float *in = nullptr;
    float *out = nullptr;
    fftwf_plan plan = nullptr;
};

const fftw_dht_case &fftw_dht_for(int n)
{
    static std::map<int, fftw_dht_case> cases;
    fftw_dht_case &c = cases[n];
    if (!c.plan) {
        c.in = fftwf_alloc_real(n);
        c.out = fftwf_alloc_real(n);
        c.plan = fftwf_plan_r2r_1d(n, c.in, c.out, FFTW_DHT, FFTW_MEASURE);
        const std::vector<float> x = samples(n);
        std::memcpy(c.in, x.data(), sizeof(float) * x.size());
    }
    return c;
}

void bm_fftw_dht(benchmark::State &state)
{
    const fftw_dht_case &c = fftw_dht_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fftwf_execute(c.plan);
        benchmark::ClobberMemory();
    }
}

std::string name(const char *what, int n)
{
    return std::string(what) + "/" + std::to_string(n);
}

void register_all()
{
    std::map<int, bool> pow2_seen;
    for (const any_count &c : counts) {
        benchmark::RegisterBenchmark("fht", bm_in_place<fht>)
            ->Arg(c.n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_dht", bm_fftw_dht)
            ->Arg(c.n)
            ->Unit(benchmark::kMicrosecond);
        const int p = nearest_pow2(c.n);
        if (!pow2_seen[p]) {
            pow2_seen[p] = true;
            benchmark::RegisterBenchmark("fht", bm_in_place<fht>)
                ->Arg(p)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

void print_table(const median_reporter &r)
{
    std::printf("\n-- ratios\n\nfht at counts that are not powers of two, medians of one run; "
                "\"before\" is the figure the issue gives for the earlier code\n\n");
    std::printf("| count | fht before (from the issue) | fht now | FFTW float DHT | "
                "fht / FFTW (target <= 1) | fht at nearest 2^k | fht / fht at 2^k |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (const any_count &c : counts) {
        const int p = nearest_pow2(c.n);
        const double f = r.median(name("fht", c.n));
        const double d = r.median(name("fftw_dht", c.n));
        const double q = r.median(name("fht", p));
        if (f <= 0 || d <= 0 || q <= 0)
            continue;
        const std::string before = c.before_us > 0 ? readable_time(c.before_us * 1e3) : "-";
        std::printf("| %s | %s | %s | %s | %.2f | %s (2^%d) | %.2f |\n", c.what, before.c_str(),
                    readable_time(f).c_str(), readable_time(d).c_str(), f / d,
                    readable_time(q).c_str(), __builtin_ctz(static_cast<unsigned>(p)), f / q);
    }
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_table(reporter);
    return 0;
}
