// fht_bench.cpp - the radix-2 fht, stateless and through a plan, against
// FFTW's single-precision transforms (the real FFT as r2c and the DHT as
// r2r, both planned beforehand with FFTW_MEASURE and timed for execute
// alone), at every power of two from 2^6 to 2^22; fht against the plain
// transcription kept in the tests, and dht against its own; after the run,
// tables of the ratios from the medians of that same run.
//
// Each fht, plan and dht call starts from the same samples, so the copy of
// the N samples into the transformed array is part of their times: a plain
// vector loop between page-aligned arrays (bench_common.h), whose own cost
// the "copy" rows give.  FFTW runs out of place and needs none.
#include "bench_common.h"
#include "median_table.h"
#include "velkor.h"

#include "../transform/tests/reference.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const int FHT_FROM_LOG = 6, FHT_TO_LOG = 22;
const int PLAIN_COUNTS[] = {1 << 10, 1 << 16, 1 << 20};
const int DHT_COUNTS[] = {256, 1024, 4096};

// dht alone at larger counts, one call per repetition, to see it stay
// quadratic: 65536 (about half a minute a call) only with
// VELKOR_BENCH_DHT_LARGE set in the environment.
const int DHT_SCALE_FROM = 4096;
const int DHT_SCALE_COUNTS[] = {16384, 65536};

bool dht_scale_count_wanted(int n)
{
    return n < 65536 || std::getenv("VELKOR_BENCH_DHT_LARGE") != nullptr;
}

// x = -x in place, n floats: one read and one write of every element, the
// traffic of one sweep of a stage over the array, by the same kind of
// plain vector loop as the copy.
VELKOR_PLAIN_LOOP void negate_in_place(float *x, int n)
{
    for (int k = 0; k < n; k++)
        x[k] = -x[k];
}

// The memory floor of a sweep: what the transforms' passes over an array
// past the caches cost at the least.
void bm_sweep(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> v = samples(n);
    page_floats x(n);
    copy_samples(x.p, v.data(), n);
    for (auto _ : state) {
        negate_in_place(x.p, n);
        benchmark::ClobberMemory();
    }
}

void bm_copy(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> v = samples(n);
    page_floats x(n), y(n);
    copy_samples(x.p, v.data(), n);
    for (auto _ : state) {
        copy_samples(y.p, x.p, n);
        benchmark::ClobberMemory();
    }
}

// One FFTW plan per count and kind, made with FFTW_MEASURE the first time
// and kept for every repetition, with its input filled after planning.
struct fftw_case {
    float *in = nullptr;
    void *out = nullptr;
    fftwf_plan plan = nullptr;
};

fftw_case &fftw_for(int n, bool dht_kind)
{
    static std::map<std::pair<int, bool>, fftw_case> cases;
    fftw_case &c = cases[{n, dht_kind}];
    if (!c.plan) {
        c.in = fftwf_alloc_real(n);
        if (dht_kind) {
            float *out = fftwf_alloc_real(n);
            c.out = out;
            c.plan = fftwf_plan_r2r_1d(n, c.in, out, FFTW_DHT, FFTW_MEASURE);
        } else {
            fftwf_complex *out = fftwf_alloc_complex(n / 2 + 1);
            c.out = out;
            c.plan = fftwf_plan_dft_r2c_1d(n, c.in, out, FFTW_MEASURE);
        }
        const std::vector<float> x = samples(n);
        std::memcpy(c.in, x.data(), sizeof(float) * x.size());
    }
    return c;
}

void bm_fftw(benchmark::State &state, bool dht_kind)
{
    const fftw_case &c = fftw_for(static_cast<int>(state.range(0)), dht_kind);
    for (auto _ : state) {
        fftwf_execute(c.plan);
        benchmark::ClobberMemory();
    }
}

void bm_fftw_dht(benchmark::State &state)
{
    bm_fftw(state, true);
}

void bm_fftw_r2c(benchmark::State &state)
{
    bm_fftw(state, false);
}

void register_all()
{
    for (int m = FHT_FROM_LOG; m <= FHT_TO_LOG; m++) {
        const int n = 1 << m;
        benchmark::RegisterBenchmark("fht", bm_in_place<fht>)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fht_plan", bm_plan)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_dht", bm_fftw_dht)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_r2c", bm_fftw_r2c)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("copy", bm_copy)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("sweep", bm_sweep)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
    for (int n : PLAIN_COUNTS)
        benchmark::RegisterBenchmark("plain_fht", bm_in_place<reference_fht>)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
    for (int n : DHT_COUNTS) {
        benchmark::RegisterBenchmark("dht", bm_in_place<dht>)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("plain_dht", bm_in_place<reference_dht>)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
    for (int n : DHT_SCALE_COUNTS)
        if (dht_scale_count_wanted(n))
            benchmark::RegisterBenchmark("dht", bm_in_place<dht>)
                ->Arg(n)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
}

std::string name(const char *what, int n)
{
    return std::string(what) + "/" + std::to_string(n);
}

// A ratio, and "met" or "not met" against its target (0: none here).
std::string ratio_note(double ratio, double target)
{
    char buf[48];
    if (target <= 0)
        std::snprintf(buf, sizeof buf, "%.2f", ratio);
    else
        std::snprintf(buf, sizeof buf, "%.2f (%s)", ratio, ratio <= target ? "met" : "not met");
    return buf;
}

// The targets: fht <= 2 r2c at 2^10 .. 2^18 (even powers), <= 0.6 DHT from
// 2^8; the plan <= 1.3 r2c at 2^10 .. 2^18, <= 1.0 at 2^20 and 2^22.
double fht_r2c_target(int m)
{
    return m >= 10 && m <= 18 && m % 2 == 0 ? 2.0 : 0;
}

double fht_dht_target(int m)
{
    return m >= 8 ? 0.6 : 0;
}

double plan_r2c_target(int m)
{
    if (m >= 10 && m <= 18)
        return 1.3;
    return m == 20 || m == 22 ? 1.0 : 0;
}

void print_tables(const median_reporter &r)
{
    std::printf("\n-- ratios\n\nfht (tables built in every call) and fht_plan_run against FFTW "
                "float (FFTW_MEASURE, execute only), medians of one run; the copy of the samples "
                "(copy column) is in the fht and plan times; sweep is one read and write of the "
                "array in place, the floor of a pass over it\n\n");
    std::printf("| N | fht | plan | FFTW r2c | FFTW DHT | copy | sweep | fht / r2c (<= 2) | "
                "fht / DHT (<= 0.6) | plan / r2c (<= 1.3; 1.0 from 2^20) | plan / sweep |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (int m = FHT_FROM_LOG; m <= FHT_TO_LOG; m++) {
        const int n = 1 << m;
        const double f = r.median(name("fht", n));
        const double p = r.median(name("fht_plan", n));
        const double c = r.median(name("fftw_r2c", n));
        const double d = r.median(name("fftw_dht", n));
        const double k = r.median(name("copy", n));
        const double w = r.median(name("sweep", n));
        if (f <= 0 || p <= 0 || c <= 0 || d <= 0)
            continue;
        std::printf("| 2^%d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", m,
                    readable_time(f).c_str(), readable_time(p).c_str(), readable_time(c).c_str(),
                    readable_time(d).c_str(), readable_time(k).c_str(), readable_time(w).c_str(),
                    ratio_note(f / c, fht_r2c_target(m)).c_str(),
                    ratio_note(f / d, fht_dht_target(m)).c_str(),
                    ratio_note(p / c, plan_r2c_target(m)).c_str(),
                    w > 0 ? ratio_note(p / w, 0).c_str() : "-");
    }
    std::printf("\nspread of the repetitions, (slowest - fastest) / median\n\n");
    std::printf("| N | fht | plan | FFTW r2c | FFTW DHT |\n| --- | ---: | ---: | ---: | ---: |\n");
    for (int m = FHT_FROM_LOG; m <= FHT_TO_LOG; m++) {
        const int n = 1 << m;
        std::printf("| 2^%d | %s | %s | %s | %s |\n", m, percent(r.spread(name("fht", n))).c_str(),
                    percent(r.spread(name("fht_plan", n))).c_str(),
                    percent(r.spread(name("fftw_r2c", n))).c_str(),
                    percent(r.spread(name("fftw_dht", n))).c_str());
    }
    std::printf("\nfht against the plain transcription, medians of one run\n\n");
    std::printf("| N | fht | plain | plain / fht |\n| --- | ---: | ---: | ---: |\n");
    for (int n : PLAIN_COUNTS) {
        const double f = r.median(name("fht", n));
        const double p = r.median(name("plain_fht", n));
        if (f <= 0 || p <= 0)
            continue;
        std::printf("| %d | %s | %s | %.2f |\n", n, readable_time(f).c_str(),
                    readable_time(p).c_str(), p / f);
    }
    std::printf("\ndht against the plain transcription, medians of one run\n\n");
    std::printf("| N | dht | plain | plain / dht (target >= 4) |\n");
    std::printf("| --- | ---: | ---: | ---: |\n");
    for (int n : DHT_COUNTS) {
        const double f = r.median(name("dht", n));
        const double p = r.median(name("plain_dht", n));
        if (f <= 0 || p <= 0)
            continue;
        std::printf("| %d | %s | %s | %.2f |\n", n, readable_time(f).c_str(),
                    readable_time(p).c_str(), p / f);
    }
    std::printf("\ndht at larger counts against N^2 from %d, medians of one run\n\n",
                DHT_SCALE_FROM);
    std::printf("| N | dht | N^2 from %d | dht / N^2 from %d (target <= 1.15) |\n", DHT_SCALE_FROM,
                DHT_SCALE_FROM);
    std::printf("| --- | ---: | ---: | ---: |\n");
    const double base = r.median(name("dht", DHT_SCALE_FROM));
    for (int n : DHT_SCALE_COUNTS) {
        const double f = r.median(name("dht", n) + "/iterations:1");
        if (f <= 0 || base <= 0)
            continue;
        const double q = static_cast<double>(n) / DHT_SCALE_FROM;
        std::printf("| %d | %s | %s | %.2f |\n", n, readable_time(f).c_str(),
                    readable_time(base * q * q).c_str(), f / (base * q * q));
    }
}

} // namespace

int main(int argc, char **argv)
{
    register_all();
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_tables(reporter);
    return 0;
}
