// fht_kernel_bench.cpp - the radix-2 transform's kernels one at a time, in
// cycles: the general stage per butterfly (each h from 8 on, and over all
// of them), the fused reordering and first passes per element, and the
// table builder per entry, for each kernel kind, on arrays in the
// first-level cache (2^12) and past it (2^16).  Cycles are nanoseconds
// times the clock measured here on a chain of dependent additions (one a
// cycle), since this machine offers no cycle counter to programs; each
// figure is the median of its repetitions, taken on this process's CPU.
//   fht_kernel_bench [repetitions]
#include "../transform/src/fht_tables.h"
#include "../transform/src/kernels.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Cycles per nanosecond: a chain of dependent additions, one a cycle.
double cycles_per_ns()
{
    std::vector<double> r;
    for (int rep = 0; rep < 9; rep++) {
        unsigned long x = 0;
        const long adds = 50000000;
        const auto t0 = clock_type::now();
        for (long i = 0; i < adds / 10; i++)
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                         "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                         : "+r"(x));
        r.push_back(adds / (seconds_since(t0) * 1e9));
    }
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<float> samples(int n)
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

// Median nanoseconds of one call of f on x, the array restored from x0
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
        const auto t0 = clock_type::now();
        for (int b = 0; b < batch; b++)
            f(x.data());
        t.push_back(seconds_since(t0) * 1e9 / batch);
    }
    return median(t);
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
}

} // namespace

int main(int argc, char **argv)
{
    const int reps = argc > 1 ? std::atoi(argv[1]) : 201;
    const double cpn = cycles_per_ns();
    std::printf("clock: %.3f cycles per ns (dependent additions)\n", cpn);
    bench_kind(SIMD_PORTABLE, "portable kernels", reps, cpn);
    if (simd_level() >= SIMD_AVX2)
        bench_kind(SIMD_AVX2, "AVX2 kernels", reps, cpn);
    return 0;
}
