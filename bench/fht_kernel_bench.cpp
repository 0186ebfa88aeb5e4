// fht_kernel_bench.cpp - the radix-2 transform's kernels one at a time, in
// cycles: the general stage per butterfly (each h from 8 on, and over all
// of them, with the twiddles of the stage layout and with a plan's), two
// stages in one sweep (each pair, and every stage in pairs), the
// fused reordering and first passes per element, and the table builder per
// entry, for each kernel kind, on arrays in the first-level cache (2^12)
// and past it (2^16), the table builder alone from 2^8 to 2^20 and the
// reordering and first passes alone from 2^8 to 2^22.
// Cycles are nanoseconds of the thread's CPU time times the clock measured
// the same way on a chain of dependent additions (one a cycle), since this machine offers no cycle
// counter to programs.  Each figure is the fastest of its repetitions (and
// the clock the fastest of its own): on a shared machine, other programs
// on the same core only ever add time.
//   fht_kernel_bench [repetitions]   (201 by default)
#include "bench_common.h"

#include "../transform/src/fht_tables.h"
#include "../transform/src/kernels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// This thread's CPU time in seconds: on a shared machine a preempted
// stretch of wall time would count other programs' work.
double cpu_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Cycles per nanosecond: a chain of dependent additions, one a cycle.
double cycles_per_ns()
{
    std::vector<double> r;
    for (int rep = 0; rep < 9; rep++) {
        unsigned long x = 0;
        const long adds = 50000000;
        const double t0 = cpu_seconds();
        for (long i = 0; i < adds / 10; i++)
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                         "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                         : "+r"(x));
        r.push_back(adds / ((cpu_seconds() - t0) * 1e9));
    }
    return *std::max_element(r.begin(), r.end());
}

double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

// The fewest nanoseconds one call of f on x took, the array restored from x0
// (outside the timing) after every batch of calls so that its values stay
// ordinary.
template <typename F>
double ns_per_call(const std::vector<float> &x0, int reps, F f)
{
    const int batch = 8;
    std::vector<float> x = x0;
    std::vector<double> t;
    for (int r = 0; r < reps; r++) {
        std::memcpy(x.data(), x0.data(), x0.size() * sizeof(float));
        const double t0 = cpu_seconds();
        for (int b = 0; b < batch; b++)
            f(x.data());
        t.push_back((cpu_seconds() - t0) * 1e9 / batch);
    }
    return fastest(t);
}

void bench_kind(simd_kind kind, const char *name, int reps, double cpn)
{
    const kernel_set &k = kernels_of(kind);
    const float pi_f = static_cast<float>(4.0 * std::atan(1.0));
    for (int n : {1 << 12, 1 << 16}) {
        std::vector<float> c(n / 4), s(n / 4);
        const std::vector<float> x0 = samples(n);
        fht_fill_tables(c.data(), s.data(), n, pi_f, kind);
        const double butterflies = n / 4;

        std::printf("\n%s, N = %d\n", name, n);
        double all = 0;
        for (int h = 8; h <= n / 2; h *= 2) {
            const double ns =
                ns_per_call(x0, reps, [&](float *x) { k.stage(x, n, h, c.data(), s.data()); });
            all += ns;
            if (h <= 64 || h == n / 2)
                std::printf("  stage h = %-6d %6.2f cycles per butterfly\n", h,
                            ns * cpn / butterflies);
        }
        const int stages = __builtin_ctz(static_cast<unsigned>(n)) - 3;
        std::printf("  every stage      %6.2f cycles per butterfly\n",
                    all * cpn / (butterflies * stages));
        // A plan's stages: the twiddles widened, in butterfly order.
        std::vector<double> wide(n - 8);
        fht_fill_wide(wide.data(), n, c.data(), s.data());
        double all_wide = 0;
        for (int h = 8; h <= n / 2; h *= 2)
            all_wide += ns_per_call(x0, reps, [&](float *x) {
                k.stage_wide(x, n, h, wide.data() + fht_wide_stage(h));
            });
        std::printf("  every plan stage %6.2f cycles per butterfly\n",
                    all_wide * cpn / (butterflies * stages));
        // Stages h and 2h in one sweep, and every stage as the transform
        // runs them: h = 8 alone, then h and 2h together from 16 on, the
        // last alone when their number is odd.
        double all_pairs = 0, all_pairs_wide = 0;
        int h = 16;
        for (; 4 * h <= n; h *= 4) {
            const double ns = ns_per_call(
                x0, reps, [&](float *x) { k.stage_pair(x, n, h, c.data(), s.data()); });
            const double ns_wide = ns_per_call(x0, reps, [&](float *x) {
                k.stage_pair_wide(x, n, h, wide.data() + fht_wide_stage(h));
            });
            all_pairs += ns;
            all_pairs_wide += ns_wide;
            std::printf("  stages h = %-5d and 2h %6.2f cycles per butterfly (plan's: %.2f)\n", h,
                        ns * cpn / (2 * butterflies), ns_wide * cpn / (2 * butterflies));
        }
        const int rest[2] = {8, h};
        for (int r : rest) {
            if (r > n / 2)
                continue;
            all_pairs += ns_per_call(x0, reps, [&](float *x) { k.stage(x, n, r, c.data(), s.data()); });
            all_pairs_wide += ns_per_call(x0, reps, [&](float *x) {
                k.stage_wide(x, n, r, wide.data() + fht_wide_stage(r));
            });
        }
        std::printf("  every stage, in pairs %6.2f cycles per butterfly (plan's: %.2f)\n",
                    all_pairs * cpn / (butterflies * stages),
                    all_pairs_wide * cpn / (butterflies * stages));
        const float c1 = c[fht_table_pos(1, 4)], s1 = s[fht_table_pos(1, 4)];
        const float c2 = c[fht_table_pos(2, 4)], s2 = s[fht_table_pos(2, 4)];
        const double rf =
            ns_per_call(x0, reps, [&](float *x) { k.reverse_first_stages(x, n, c1, s1, c2, s2); });
        std::printf("  reordering and first passes %6.2f cycles per element\n", rf * cpn / n);
        const double tb = ns_per_call(
            x0, reps, [&](float *) { fht_fill_tables(c.data(), s.data(), n, pi_f, kind); });
        std::printf("  tables           %6.2f cycles per entry (a cosine and a sine)\n",
                    tb * cpn / (n / 4));
    }
    // The table builder alone at the counts of fht's targets, where its
    // share of a call is largest (2^8 to 2^12) and where its block is past
    // the second-level cache (2^18, 2^20); fewer repetitions for the large
    // ones.
    std::printf("\n%s, table builder\n", name);
    for (int n : {1 << 8, 1 << 10, 1 << 12, 1 << 14, 1 << 18, 1 << 20}) {
        std::vector<float> c(n / 4), s(n / 4);
        const std::vector<float> none(1);
        const double tb = ns_per_call(none, n > (1 << 16) ? reps / 10 + 1 : reps, [&](float *) {
            fht_fill_tables(c.data(), s.data(), n, pi_f, kind);
        });
        std::printf("  N = %-8d %6.2f cycles per entry\n", n, tb * cpn / (n / 4));
    }
    // The reordering and first passes alone: at the short counts, where the
    // kernel's fixed costs weigh most, and past the caches, where its
    // scattered tiles' rows do; fewer repetitions for the large ones.
    std::printf("\n%s, reordering and first passes\n", name);
    for (int n : {1 << 8, 1 << 10, 1 << 12, 1 << 14, 1 << 16, 1 << 18, 1 << 20, 1 << 22}) {
        std::vector<float> c(n / 4), s(n / 4);
        fht_fill_tables(c.data(), s.data(), n, pi_f, kind);
        const float c1 = c[fht_table_pos(1, 4)], s1 = s[fht_table_pos(1, 4)];
        const float c2 = c[fht_table_pos(2, 4)], s2 = s[fht_table_pos(2, 4)];
        const double rf =
            ns_per_call(samples(n), n > (1 << 16) ? reps / 10 + 1 : reps,
                        [&](float *x) { k.reverse_first_stages(x, n, c1, s1, c2, s2); });
        std::printf("  N = %-8d %6.2f cycles per element\n", n, rf * cpn / n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A plain number among the arguments is the repetitions; the options
    // scripts/bench.sh gives every benchmark program are not for this one.
    int reps = 201;
    for (int i = 1; i < argc; i++)
        if (std::atoi(argv[i]) > 0)
            reps = std::atoi(argv[i]);
    const double cpn = cycles_per_ns();
    std::printf("clock: %.3f cycles per ns (dependent additions)\n", cpn);
    bench_kind(SIMD_PORTABLE, "portable kernels", reps, cpn);
    if (simd_level() >= SIMD_AVX2)
        bench_kind(SIMD_AVX2, "AVX2 kernels", reps, cpn);
    return 0;
}
