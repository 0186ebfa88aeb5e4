// dht_test.cpp - the direct Hartley transform: known results to the bit, the
// rounding of each term to double before it is added, and its accuracy, which
// falls with N because the angles are floats.
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <vector>

namespace {

TEST(dht, known_results_to_the_bit)
{
    const std::vector<known_case> cases = {
        {"single element", {7.25f}, {7.25f}},
        // The accumulator starts at +0, and -0 + +0 is +0.
        {"single negative zero", {-0.0f}, {0.0f}},
        // The angle of term (1, 1) is pi_f, whose sine is -8.74e-8, not 0.
        {"pair", {1, 2}, {3, from_bits(0xBF800001)}},
        {"three", {1, 2, 3}, {6, -2.3660254f, -0.6339755f}},
        {"four", {1, 2, 3, 4}, {10, -4, -1.9999996f, -1.4309857e-7f}},
        {"impulse of eight", {1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    expect_known_results(dht, cases);
}

// With x[0] = -f(c * x[1]), c = sin pi_f + cos pi_f, element 1 of N = 2 is
// the small rest c * x[1] - x[0]: the term must be rounded to double before
// x[0] is added, which a fused multiply-add would skip.  The samples are
// chosen so that the fused result differs, proving the check can fail.
TEST(dht, term_is_rounded_to_double_before_it_is_added)
{
    const float pi_f = static_cast<float>(4.0 * std::atan(1.0));
    const double c = std::sin(static_cast<double>(pi_f)) + std::cos(static_cast<double>(pi_f));
    int checked = 0;
    std::uint32_t state = 12345;
    for (int tries = 0; tries < 100000 && checked < 20; tries++) {
        const float x1 = static_cast<float>(next_random(&state) >> 8) / 16777216.0f + 0.5f;
        volatile double term = c * x1;
        const float x0 = -static_cast<float>(term);
        const float rounded = static_cast<float>(term + x0);
        const float fused =
            static_cast<float>(std::fma(c, static_cast<double>(x1), static_cast<double>(x0)));
        if (bits(rounded) == bits(fused))
            continue;
        float x[2] = {x0, x1};
        ASSERT_EQ(dht(x, 2), 0);
        EXPECT_EQ(bits(x[1]), bits(rounded))
            << "x1 " << describe(x1) << ", fused would give " << describe(fused);
        checked++;
    }
    EXPECT_EQ(checked, 20);
}

TEST(dht, accuracy_falls_with_n_as_the_angles_are_floats)
{
    struct bound {
        int n;
        double most;
    };
    for (const bound b :
         {bound{1, 0.0}, bound{2, 3e-7}, bound{3, 1e-6}, bound{5, 2e-6}, bound{7, 3e-6},
          bound{31, 3e-5}, bound{64, 5e-5}, bound{100, 1e-4}, bound{1024, 5e-4}}) {
        std::vector<float> x = random_samples(b.n, 5u + static_cast<std::uint32_t>(b.n));
        const std::vector<long double> want = reference_hartley(x);
        ASSERT_EQ(dht(x.data(), b.n), 0);
        EXPECT_LE(relative_deviation(x.data(), want), b.most) << "N = " << b.n;
    }
}

// At N = 1024 the float angles, not the sums, dominate: the deviation is far
// beyond what fht shows on the same samples.
TEST(dht, float_angles_show_at_large_n)
{
    const int n = 1024;
    std::vector<float> x = random_samples(n, 77);
    std::vector<float> y = x;
    const std::vector<long double> want = reference_hartley(x);
    ASSERT_EQ(dht(x.data(), n), 0);
    ASSERT_EQ(fht(y.data(), n), 0);
    EXPECT_GT(relative_deviation(x.data(), want), 2e-5);
    EXPECT_LE(relative_deviation(y.data(), want), 3e-7);
}

TEST(dht, agrees_with_fht_on_powers_of_two)
{
    for (int n = 1; n <= 256; n *= 2) {
        std::vector<float> x = random_samples(n, 900u + static_cast<std::uint32_t>(n));
        std::vector<float> y = x;
        ASSERT_EQ(dht(x.data(), n), 0);
        ASSERT_EQ(fht(y.data(), n), 0);
        double worst = 0, scale = 0;
        for (int k = 0; k < n; k++) {
            worst = std::fmax(worst, std::fabs(static_cast<double>(x[k]) - y[k]));
            scale = std::fmax(scale, std::fabs(static_cast<double>(y[k])));
        }
        EXPECT_LE(worst, 5e-5 * scale) << "N = " << n;
    }
}

} // namespace
