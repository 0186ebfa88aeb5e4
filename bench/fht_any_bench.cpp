// fht_any_bench.cpp - time per fht call at counts that are not powers of two
// and at the neighbouring power of two, and after the run a table of the
// ratios between them.  Each timed call starts from the same samples: the
// copy of N floats into the transformed array is part of every time (the
// same for both counts of a pair, and small against the transform).
#include "bench_common.h"
#include "velkor.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

struct count_pair {
    int any;  // not a power of two
    int pow2; // its neighbour
    const char *what;
};

const count_pair pairs[] = {
    {1000, 1024, "1000 vs 1024"},
    {1000000, 1048576, "10^6 vs 2^20"},
    {65537, 65536, "prime 65537 vs 2^16"},
    {999983, 1048576, "prime 999983 vs 2^20"},
};

void register_counts()
{
    std::map<int, bool> seen;
    for (const count_pair &p : pairs)
        for (int n : {p.any, p.pow2})
            if (!seen[n]) {
                seen[n] = true;
                benchmark::RegisterBenchmark("fht", bm_in_place<fht>)->Arg(n)->Unit(benchmark::kMicrosecond);
            }
}

// The console output as usual, keeping the fastest real time per count over
// repetitions for the ratio table.
struct ratio_reporter : benchmark::ConsoleReporter {
    std::map<int, double> best;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const int n = std::atoi(r.run_name.args.c_str());
            const double t = r.GetAdjustedRealTime();
            if (!best.count(n) || t < best[n])
                best[n] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void print_ratios(const std::map<int, double> &best)
{
    std::printf("\n%-24s %14s %14s %8s\n", "pair", "time any (us)", "time pow2 (us)", "ratio");
    for (const count_pair &p : pairs) {
        const auto a = best.find(p.any);
        const auto b = best.find(p.pow2);
        if (a == best.end() || b == best.end())
            continue;
        std::printf("%-24s %14.1f %14.1f %8.2f\n", p.what, a->second, b->second, a->second / b->second);
    }
}

} // namespace

int main(int argc, char **argv)
{
    register_counts();
    ratio_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    print_ratios(reporter.best);
    return 0;
}
