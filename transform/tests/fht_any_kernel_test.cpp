// fht_any_kernel_test.cpp - the complex passes behind fht at counts that are
// not powers of two, run through each kernel kind: the vector passes give
// the bits of the portable ones (through a plan too), and the portable ones
// are within the accuracy bound of the exact spectrum.
#include "exact_util.h"

#include "cfft.h"
#include "drivers.h"
#include "fht_plan.h"
#include "kernels.h"

#include <cmath>
#include <cstring>

#include <vector>

namespace {

const double accuracy = 3e-7; // of the largest exact |H[k]|

std::vector<float> transformed(std::vector<float> x, simd_kind kind)
{
    if (fht_any_kind(x.data(), static_cast<int>(x.size()), kind) != 0)
        return {};
    return x;
}

// Every count to 200 that is not a power of two takes each radix at every
// stride, odd numbers of butterflies and of columns (the vector passes'
// single-lane tails), and the convolution paths; the larger ones mix the
// radices at lengths where the long transforms are split, and take the odd
// split's sums across the outputs with 5, 7 and 11 columns and, at 37 3^10,
// in split order; 501, 20495, 60042 and 196611 Rader's permutation inside a
// composite length; 7387 = 83 89 and 64507 = 251 257 two primes, 9514 =
// 2 67 71 and 36935 = 5 83 89 with a smooth cofactor, 8978 = 2 67^2 and
// 66049 = 257^2 a prime squared.
TEST(fht_any_kernels, every_kind_gives_the_portable_bits)
{
    std::vector<int> counts;
    for (int n = 3; n <= 200; n++)
        if ((n & (n - 1)) != 0)
            counts.push_back(n);
    for (int n : {259,     305,   427,   501,   671,   1000,   1536,   2062,   4095,
                  15625,   17017, 20495, 60042, 65537, 100003, 131074, 196608, 196611,
                  2184813, 7387,  64507, 9514,  36935, 8978,   66049})
        counts.push_back(n);
    for (int n : counts) {
        for (std::uint32_t seed : {1u, 2u}) {
            const std::vector<float> x =
                seed == 1 ? random_samples(n, 400u + static_cast<std::uint32_t>(n))
                          : special_samples(n, n);
            const std::vector<float> want = transformed(x, SIMD_PORTABLE);
            ASSERT_EQ(want.size(), x.size()) << "N = " << n;
            for (simd_kind kind : kinds_here())
                EXPECT_EQ(first_difference(transformed(x, kind), want), -1)
                    << kind_name(kind) << ", N = " << n << ", seed " << seed;
        }
    }
}

// Rader's powers of a primitive root g, by each kind, against the powers
// multiplied out one at a time: counts on both sides of the vector kernel's
// shortest (2^15), with its last run full (33280) and short (33281: 49 of
// 1072), and odd ones; the largest prime of int, whose powers reach 2^31.
TEST(fht_any_kernels, rader_powers_of_every_kind_are_the_powers)
{
    struct powers_case {
        std::uint64_t n;
        std::size_t count;
    };
    const powers_case cases[] = {{65537, 32767},  {65537, 32768},     {65537, 32769},
                                 {100003, 50001}, {999983, 499991},   {999983, 33281},
                                 {999983, 33280}, {2147483647, 70001}};
    for (const powers_case &c : cases) {
        const std::uint64_t g = primitive_root(c.n);
        std::vector<std::uint32_t> want(c.count);
        std::uint64_t power = 1;
        for (std::size_t e = 0; e < c.count; e++) {
            want[e] = static_cast<std::uint32_t>(power);
            power = power * g % c.n;
        }
        for (simd_kind kind : kinds_here()) {
            std::vector<std::uint32_t> got(c.count);
            kernels_of(kind).rader_powers(got.data(), g, c.n, c.count);
            EXPECT_EQ(got, want) << kind_name(kind) << ", n = " << c.n << ", count " << c.count;
        }
    }
}

// A plan of an even count reads the twiddles of the last step, and where
// the half is split into rows and columns the rows', from tables it keeps;
// made with each kind, its run gives the portable fht's bits: the smooth
// path with an even and an odd half (the single-lane tail), split at
// 100000 and 2 3^10 (odd rows) and at 3 2^16 (too many to keep), Rader's
// inside a composite length (402) and the chirp (8978), paired.
TEST(fht_any_kernels, plans_of_every_kind_give_the_portable_bits)
{
    for (int n : {1000, 1002, 2050, 100000, 118098, 196608, 402, 8978}) {
        const std::vector<float> x = random_samples(n, 700u + static_cast<std::uint32_t>(n));
        const std::vector<float> want = transformed(x, SIMD_PORTABLE);
        ASSERT_EQ(want.size(), x.size()) << "N = " << n;
        for (simd_kind kind : kinds_here()) {
            fht_plan *plan = fht_plan_new_kind(n, kind);
            ASSERT_NE(plan, nullptr) << kind_name(kind) << ", N = " << n;
            std::vector<float> y = x;
            EXPECT_EQ(fht_plan_run(y.data(), plan), 0);
            EXPECT_EQ(first_difference(y, want), -1) << kind_name(kind) << ", N = " << n;
            fht_plan_free(plan);
        }
    }
}

// b transforms interleaved (a long transform's columns taken together) give
// each the bits cfft gives it alone, in every kind: lengths that take every
// radix (8, 4, 2, 3, 5, an odd prime pass, 61) and odd lengths, with b
// from one to more than a batch and odd (the single-lane tails).
TEST(fht_any_kernels, interleaved_transforms_give_the_bits_of_each_alone)
{
    for (std::size_t n : {6u, 24u, 105u, 122u, 200u, 250u, 256u, 384u, 625u, 1573u}) {
        std::vector<cpx> space(root_gen_size(n)), roots(n);
        for (std::size_t b : {1u, 2u, 3u, 5u, 8u, 9u}) {
            const std::vector<float> parts =
                random_samples(static_cast<int>(2 * n * b), static_cast<std::uint32_t>(n + b));
            for (simd_kind kind : kinds_here()) {
                root_gen g;
                root_gen_init(&g, space.data(), n, kind);
                fill_roots(roots.data(), n, &g, 1);
                std::vector<cpx> x(n * b), work(n * b);
                for (std::size_t e = 0; e < n * b; e++)
                    x[e] = {parts[2 * e], parts[2 * e + 1]};
                std::vector<cpx> alone_x(n), alone_work(n);
                std::vector<cpx> want(n * b);
                for (std::size_t c = 0; c < b; c++) {
                    for (std::size_t e = 0; e < n; e++)
                        alone_x[e] = x[e * b + c];
                    const cpx *f = cfft(alone_x.data(), alone_work.data(), roots.data(), n, kind);
                    for (std::size_t e = 0; e < n; e++)
                        want[e * b + c] = f[e];
                }
                const cpx *got = cfft_interleaved(x.data(), work.data(), roots.data(), n, b, kind);
                EXPECT_EQ(std::memcmp(got, want.data(), n * b * sizeof(cpx)), 0)
                    << kind_name(kind) << ", n = " << n << ", b = " << b;
            }
        }
    }
}

TEST(fht_any_kernels, portable_passes_are_accurate)
{
    for (int n : {6, 45, 77, 143, 250, 1000, 1021, 2310}) {
        const std::vector<float> x = random_samples(n, 900u + static_cast<std::uint32_t>(n));
        const std::vector<float> got = transformed(x, SIMD_PORTABLE);
        ASSERT_EQ(got.size(), x.size()) << "N = " << n;
        EXPECT_LE(relative_deviation(got.data(), reference_hartley(x)), accuracy) << "N = " << n;
    }
}

// The roots of unity the passes start from: exp(-2 pi i r / n) for every r
// of small orders (each quadrant, the tails of four lanes) and for runs of
// large ones, then a second run as root_gen's second table takes it (r = k
// lo, lo the least power of two with lo^2 >= n, so the two runs meet inside
// a lane at most orders), within two units of 2^-53 of the C library's
// cosine and sine (the roots have magnitude one, so an absolute bound), the
// same bits in every kind, and exactly 1 at r = 0.
TEST(fht_any_kernels, unit_roots_within_two_ulps_and_the_same_in_every_kind)
{
    const double two_pi = 6.28318530717958647692528676655900577;
    for (std::size_t n :
         {1u, 2u, 3u, 5u, 7u, 8u, 12u, 13u, 111u, 1000u, 65537u, 999983u, 2147483647u}) {
        const std::size_t count = n < 4096 ? n : 4093;
        const std::size_t stride = n < 4096 ? 1 : n / count;
        std::size_t lo = 1;
        while (lo * lo < n)
            lo *= 2;
        const std::size_t count2 = (n + lo - 1) / lo;
        std::vector<cpx> want(count + count2);
        kernels_of(SIMD_PORTABLE).cfft_unit_roots(want.data(), count, stride, count2, lo, n);
        double worst = 0;
        for (std::size_t k = 0; k < count + count2; k++) {
            const std::size_t r = k < count ? k * stride : (k - count) * lo;
            const double theta = two_pi * (static_cast<double>(r) / static_cast<double>(n));
            worst = std::fmax(worst, std::fabs(want[k].re - std::cos(theta)));
            worst = std::fmax(worst, std::fabs(want[k].im + std::sin(theta)));
        }
        EXPECT_LE(worst, 0x1p-52) << "order " << n;
        EXPECT_EQ(want[0].re, 1.0) << "order " << n;
        EXPECT_EQ(want[count].re, 1.0) << "order " << n;
        for (simd_kind kind : kinds_here()) {
            std::vector<cpx> got(count + count2);
            kernels_of(kind).cfft_unit_roots(got.data(), count, stride, count2, lo, n);
            EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(cpx)), 0)
                << kind_name(kind) << ", order " << n;
        }
    }
}

// The passes' radices decide the paths: n is smooth when dividing out every
// number 2 .. 61 as often as it goes leaves 1 (no early stop at d d > n, so
// an expectation apart from the search), for every n to 5000 and for a
// table across 2^32 (the search takes 32 bits below it, 64 above): 61 and
// 67 times powers of two and three, 3^20 and 3^21, 2^32 - 1 = 3 5 17 257
// 65537, 2^32 + 1 = 641 6700417, 61^5 and 59 61^5.
TEST(fht_any_kernels, smooth_counts_are_those_of_factors_to_61)
{
    const auto smooth = [](std::uint64_t n) {
        for (std::uint64_t d = 2; d <= cfft_max_prime; d++)
            while (n % d == 0)
                n /= d;
        return n == 1;
    };
    std::vector<std::uint64_t> counts;
    for (std::uint64_t n = 1; n <= 5000; n++)
        counts.push_back(n);
    for (std::uint64_t n :
         {std::uint64_t(61) << 26, std::uint64_t(61) << 40, std::uint64_t(67) << 26,
          std::uint64_t(67) << 40, std::uint64_t(3486784401), std::uint64_t(10460353203),
          std::uint64_t(61) * 3486784401u, std::uint64_t(67) * 3486784401u,
          std::uint64_t(4294967295), std::uint64_t(4294967297), std::uint64_t(844596301),
          std::uint64_t(844596301) * 59})
        counts.push_back(n);
    for (std::uint64_t n : counts)
        EXPECT_EQ(cfft_smooth(n), smooth(n) ? 1 : 0) << n;
}

} // namespace
