// fht_any_kernel_test.cpp - the complex passes behind fht at counts that are
// not powers of two, run through each kernel kind: the vector passes give
// the bits of the portable ones, and the portable ones are within the
// accuracy bound of the exact spectrum.
#include "exact_util.h"

#include "drivers.h"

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
// radices at lengths where the long transforms are split.
TEST(fht_any_kernels, every_kind_gives_the_portable_bits)
{
    std::vector<int> counts;
    for (int n = 3; n <= 200; n++)
        if ((n & (n - 1)) != 0)
            counts.push_back(n);
    for (int n : {1000, 1536, 4095, 15625, 17017, 65537, 100003, 196608})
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

TEST(fht_any_kernels, portable_passes_are_accurate)
{
    for (int n : {6, 45, 77, 143, 250, 1000, 1021, 2310}) {
        const std::vector<float> x = random_samples(n, 900u + static_cast<std::uint32_t>(n));
        const std::vector<float> got = transformed(x, SIMD_PORTABLE);
        ASSERT_EQ(got.size(), x.size()) << "N = " << n;
        EXPECT_LE(relative_deviation(got.data(), reference_hartley(x)), accuracy) << "N = " << n;
    }
}

} // namespace
