// fht_test.cpp - the fast Hartley transform: known results to the bit,
// accuracy against an independently computed spectrum, and the round trip at
// every kind of count.
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <vector>

namespace {

TEST(fht, known_results_to_the_bit)
{
    const float one_ulp_above_1_5 = from_bits(0x3FC00001); // 1.5000001
    const std::vector<known_case> cases = {
        {"single element", {-2.5f}, {-2.5f}},
        {"pair", {1, 2}, {3, -1}},
        {"four, additions only", {1, 2, 3, 4}, {10, -4, -2, 0}},
        {"impulse of eight", {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"ramp of eight",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {36, -13.656855f, -8, -5.656854f, -4, -2.3431458f, 0, 5.656854f}},
        // Elements 2 and 6 come from the coinciding butterfly at k = h/2,
        // whose cosine entry for pi_f/2 is -4.371139e-8 rather than 0.
        {"shifted impulse of 1.5",
         {0, 1.5f, 0, 0, 0, 0, 0, 0},
         {1.5f, 2.1213202f, one_ulp_above_1_5, 0, -1.5f, -2.1213202f, -one_ulp_above_1_5, 0}},
    };
    expect_known_results(fht, cases);
}

TEST(fht, coinciding_butterfly_keeps_unit_shifted_impulse_exact)
{
    std::vector<float> x = {0, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(fht(x.data(), 8), 0);
    EXPECT_EQ(bits(x[2]), bits(1.0f));
    EXPECT_EQ(bits(x[6]), bits(-1.0f));
    EXPECT_EQ(bits(x[0]), bits(1.0f));
    EXPECT_EQ(bits(x[4]), bits(-1.0f));
}

TEST(fht, empty_and_single_element_are_left_alone)
{
    float x[2] = {from_bits(0x7FC01234), -0.0f};
    EXPECT_EQ(fht(x, 0), 0);
    EXPECT_EQ(bits(x[0]), 0x7FC01234u);
    EXPECT_EQ(fht(x + 1, 1), 0);
    EXPECT_EQ(bits(x[1]), 0x80000000u);
}

TEST(fht, impulse_at_every_position_gives_its_cas_row)
{
    // The Hartley spectrum of a unit impulse at n is cas(2 pi k n / N); every
    // element of the result is within a few units in the last place of it.
    for (int n : {16, 128})
        for (int at = 0; at < n; at++)
            EXPECT_TRUE(impulse_gives_cas_row(fht, n, at, 3e-7));
}

// Within 3e-7 of the largest exact magnitude, for every power of two to 1024.
TEST(fht, accurate_against_long_double_direct_sum)
{
    for (int n = 2; n <= 1024; n *= 2) {
        for (std::uint32_t seed = 1; seed <= 3; seed++) {
            std::vector<float> x = random_samples(n, seed * 977u + static_cast<std::uint32_t>(n));
            const std::vector<long double> want = reference_hartley(x);
            ASSERT_EQ(fht(x.data(), n), 0);
            EXPECT_LE(relative_deviation(x.data(), want), 3e-7) << "N = " << n << ", seed " << seed;
        }
    }
}

#ifdef VELKOR_HAVE_FFTW
TEST(fht, accurate_against_fftw_up_to_65536)
{
    for (int n = 2; n <= 65536; n *= 2) {
        std::vector<float> x = random_samples(n, 4242u + static_cast<std::uint32_t>(n));
        const std::vector<long double> want = fftw_hartley(x);
        ASSERT_EQ(fht(x.data(), n), 0);
        EXPECT_LE(relative_deviation(x.data(), want), 3e-7) << "N = " << n;
    }
}
#endif

// Two transforms give N times the samples: every power of two to 2^16,
// within 2e-6 (the float butterflies' error grows with log2 N), and counts of
// each other path (the odd split, the paired smooth form, Rader's
// permutation for a prime, the chirp convolution at 1025 = 5^2 41), within
// 3e-7, their results rounding once.
TEST(fht, twice_gives_n_times_the_samples)
{
    struct round_trip {
        int n;
        double tolerance; // of max |2nd - N x| / N, the samples in [-1, 1)
        std::uint32_t seed;
    };
    std::vector<round_trip> cases;
    for (int n = 1; n <= 65536; n *= 2)
        cases.push_back({n, 2e-6, 31u * static_cast<std::uint32_t>(n)});
    for (int n : {3, 6, 1000, 1023, 1025, 65537, 1000000})
        cases.push_back({n, 3e-7, 5u * static_cast<std::uint32_t>(n)});
    for (const round_trip &c : cases) {
        const std::vector<float> x = random_samples(c.n, c.seed);
        std::vector<float> y = x;
        ASSERT_EQ(fht(y.data(), c.n), 0) << "N = " << c.n;
        ASSERT_EQ(fht(y.data(), c.n), 0) << "N = " << c.n;
        EXPECT_LE(round_trip_error(x, y), c.tolerance) << "N = " << c.n;
    }
}

} // namespace
