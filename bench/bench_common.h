// bench_common.h - what the benchmark programs share: their pseudo-random
// samples, the timed in-place transform of a fresh copy of them, and the run
// of the registered benchmarks through a given reporter.
#ifndef VELKOR_BENCH_COMMON_H
#define VELKOR_BENCH_COMMON_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// Each call transforms the same samples: the copy of them into the
// transformed array is part of the time.
template <int (*transform)(float *, int)>
void bm_in_place(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> x = samples(n);
    std::vector<float> y(n);
    for (auto _ : state) {
        std::memcpy(y.data(), x.data(), sizeof(float) * x.size());
        if (transform(y.data(), n) != 0) {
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

#endif
