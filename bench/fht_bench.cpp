// fht_bench.cpp - the radix-2 fht against FFTW's single-precision transforms
// (the DHT as r2r and the real FFT as r2c, both planned beforehand with
// FFTW_MEASURE and timed for execute alone), and fht and dht against the
// plain transcriptions kept in the tests; after the run, a table of the
// ratios from the medians of that same run.
//
// Each fht and dht call starts from the same samples, so the copy of the N
// samples into the transformed array is part of their times (the "copy" rows
// give its cost); FFTW runs out of place and needs none.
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

const int FHT_COUNTS[] = {1 << 10, 1 << 12, 1 << 16, 1 << 20, 1 << 22};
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

void bm_copy(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> x = samples(n);
    std::vector<float> y(n);
    for (auto _ : state) {
        std::memcpy(y.data(), x.data(), sizeof(float) * x.size());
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
    for (int n : FHT_COUNTS) {
        benchmark::RegisterBenchmark("fht", bm_in_place<fht>)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_dht", bm_fftw_dht)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("fftw_r2c", bm_fftw_r2c)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("plain_fht", bm_in_place<reference_fht>)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("copy", bm_copy)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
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

const char *count_name(int n)
{
    switch (n) {
    case 1 << 10: return "2^10";
    case 1 << 12: return "2^12";
    case 1 << 16: return "2^16";
    case 1 << 20: return "2^20";
    case 1 << 22: return "2^22";
    default: return "";
    }
}

void print_tables(const median_reporter &r)
{
    std::printf("\n-- ratios\n\nfht (tables included) against FFTW float, medians of one run\n\n");
    std::printf("| N | fht | FFTW DHT | FFTW r2c | copy | fht / FFTW DHT (target <= 1) | "
                "fht / FFTW r2c (stretch <= 2) | plain / fht |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (int n : FHT_COUNTS) {
        const double f = r.median(name("fht", n));
        const double d = r.median(name("fftw_dht", n));
        const double c = r.median(name("fftw_r2c", n));
        const double p = r.median(name("plain_fht", n));
        const double m = r.median(name("copy", n));
        if (f <= 0 || d <= 0 || c <= 0 || p <= 0)
            continue;
        std::printf("| %s | %s | %s | %s | %s | %.2f | %.2f | %.2f |\n", count_name(n),
                    readable_time(f).c_str(), readable_time(d).c_str(), readable_time(c).c_str(),
                    readable_time(m).c_str(), f / d, f / c, p / f);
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
    std::printf("| N | dht | N^2 from %d | dht / N^2 from %d (target <= 1) |\n", DHT_SCALE_FROM,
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
