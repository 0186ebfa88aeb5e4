// bench_common.h - what the benchmark programs share: their pseudo-random
// samples, the timed in-place transform of a fresh copy of them (the copy a
// plain loop between page-aligned arrays) and the timed plan run, and the run
// of the registered benchmarks through a given reporter.
#ifndef VELKOR_BENCH_COMMON_H
#define VELKOR_BENCH_COMMON_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "velkor.h"

// n samples in -1 .. 1 from a fixed xorshift seed, the same on every run.
inline std::vector<float> samples(int n)
{
    std::vector<float> x(n);
    std::uint32_t s = 2463534242u;
    for (float &v : x) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v = static_cast<float>(static_cast<std::int32_t>(s) >> 8) / 8388608.0f;
    }
    return x;
}

// n floats at the start of a page of their own, released by free: arrays
// that lie alike in their pages, so that a copy between them is not slowed
// by their relative offset (glibc's memcpy is, several times over, when the
// destination lies a little past the source's offset within a page).
struct page_floats {
    float *p;
    explicit page_floats(int n)
        : p(static_cast<float *>(std::aligned_alloc(
              PAGE_BYTES,
              (sizeof(float) * static_cast<std::size_t>(n > 0 ? n : 1) + PAGE_BYTES - 1) /
                  PAGE_BYTES * PAGE_BYTES)))
    {}
    ~page_floats()
    {
        std::free(p);
    }
    page_floats(const page_floats &) = delete;
    page_floats &operator=(const page_floats &) = delete;
    static constexpr std::size_t PAGE_BYTES = 4096;
};

// y = x, n floats, by a plain loop the compiler vectorises (kept from
// becoming a memcpy call).
#if defined(__clang__)
#define VELKOR_PLAIN_LOOP __attribute__((noinline, no_builtin("memcpy")))
#else
#define VELKOR_PLAIN_LOOP                                                                          \
    __attribute__((noinline, optimize("O3", "no-tree-loop-distribute-patterns")))
#endif
VELKOR_PLAIN_LOOP inline void copy_samples(float *__restrict y, const float *__restrict x, int n)
{
    for (int k = 0; k < n; k++)
        y[k] = x[k];
}

// Each call transforms the same samples: the copy of them into the
// transformed array (copy_samples between page-aligned arrays) is part of
// the time.
template <int (*transform)(float *, int)>
void bm_in_place(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> v = samples(n);
    page_floats x(n), y(n);
    copy_samples(x.p, v.data(), n);
    for (auto _ : state) {
        copy_samples(y.p, x.p, n);
        if (transform(y.p, n) != 0) {
            state.SkipWithError("transform failed");
            break;
        }
        benchmark::ClobberMemory();
    }
}

// Runs the registered benchmarks as the command line selects them, through
// reporter; false when the command line has an argument it does not know.
inline bool run_benchmarks(int argc, char **argv, benchmark::BenchmarkReporter &reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

// fht_plan_run timed as bm_in_place times a transform, the plan made before
// the timing.
inline void bm_plan(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> v = samples(n);
    page_floats x(n), y(n);
    copy_samples(x.p, v.data(), n);
    fht_plan *plan = fht_plan_new(n);
    if (!plan) {
        state.SkipWithError("no plan");
        return;
    }
    for (auto _ : state) {
        copy_samples(y.p, x.p, n);
        if (fht_plan_run(y.p, plan) != 0) {
            state.SkipWithError("run failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    fht_plan_free(plan);
}

#endif
