// fht_test.cpp - the fast Hartley transform: known results to the bit,
// accuracy against an independently computed spectrum, and the round trip.
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <vector>

namespace {

TEST(Fht, KnownResultsToTheBit)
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

TEST(Fht, CoincidingButterflyKeepsUnitShiftedImpulseExact)
{
    std::vector<float> x = {0, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(fht(x.data(), 8), 0);
    EXPECT_EQ(bits(x[2]), bits(1.0f));
    EXPECT_EQ(bits(x[6]), bits(-1.0f));
    EXPECT_EQ(bits(x[0]), bits(1.0f));
    EXPECT_EQ(bits(x[4]), bits(-1.0f));
}

TEST(Fht, EmptyAndSingleElementAreLeftAlone)
{
    float x[2] = {from_bits(0x7FC01234), -0.0f};
    EXPECT_EQ(fht(x, 0), 0);
    EXPECT_EQ(bits(x[0]), 0x7FC01234u);
    EXPECT_EQ(fht(x + 1, 1), 0);
    EXPECT_EQ(bits(x[1]), 0x80000000u);
}

TEST(Fht, ImpulseAtEveryPositionGivesItsCasRow)
{
    // The Hartley spectrum of a unit impulse at n is cas(2 pi k n / N); every
    // element of the result is within a few units in the last place of it.
    for (int n : {16, 128})
        for (int at = 0; at < n; at++)
            EXPECT_TRUE(impulse_gives_cas_row(fht, n, at, 3e-7));
}

// Within 3e-7 of the largest exact magnitude, for every power of two to 1024.
TEST(Fht, AccurateAgainstLongDoubleDirectSum)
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
TEST(Fht, AccurateAgainstFftwUpTo65536)
{
    for (int n = 2; n <= 65536; n *= 2) {
        std::vector<float> x = random_samples(n, 4242u + static_cast<std::uint32_t>(n));
        const std::vector<long double> want = fftw_hartley(x);
        ASSERT_EQ(fht(x.data(), n), 0);
        EXPECT_LE(relative_deviation(x.data(), want), 3e-7) << "N = " << n;
    }
}
#endif

TEST(Fht, TwiceGivesNTimesTheSamples)
{
    for (int n = 1; n <= 65536; n *= 2) {
        const std::vector<float> x = random_samples(n, 31u * static_cast<std::uint32_t>(n));
        std::vector<float> y = x;
        ASSERT_EQ(fht(y.data(), n), 0);
        ASSERT_EQ(fht(y.data(), n), 0);
        double worst = 0;
        for (int k = 0; k < n; k++)
            worst = std::fmax(worst, std::fabs(y[k] - static_cast<double>(n) * x[k]));
        EXPECT_LE(worst, 2e-6 * n) << "N = " << n;
    }
}

TEST(Fht, NegativeCountsAreRefused)
{
    float x[4] = {1, 2, 3, 4};
    for (int n : {-1, -4, -2147483647 - 1}) {
        EXPECT_EQ(fht(x, n), -1) << n;
        EXPECT_TRUE(same_bits(x, {1, 2, 3, 4})) << n;
    }
}

} // namespace
