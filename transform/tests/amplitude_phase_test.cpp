// amplitude_phase_test.cpp - norm_data and the amplitude and phase spectra: known
// results, the element-0, mirror and zero-sum rules, and the _har routines'
// treatment of their input.
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Checks spectr and argument on small hand-made Hartley spectra, then ties the _har routines back
// to them. The run_ helpers allocate the output and return it, so a case is just an input and an
// expected vector. Later tests repeat the fht and norm_data steps by hand and expect spectr_har
// and argument_har to agree with the helpers. Only the sine test allows a tolerance.
const float half_pi = from_bits(0x3FC90FDB); // 1.5707964, the float nearest pi/2
const float inf = std::numeric_limits<float>::infinity();
const float nan_f = std::numeric_limits<float>::quiet_NaN();

// in is a Hartley spectrum, not samples; out holds one expected value for each element of it.
struct spectrum_case {
    const char *what;
    std::vector<float> in;
    std::vector<float> out;
};

std::vector<float> run_spectr(const std::vector<float> &h)
{
    // No amplitude is negative, so an element left unwritten shows up as -99; for phases -99 lies
    // far outside the range of the arctangent.
    std::vector<float> a(h.size(), -99.0f);
    spectr(h.data(), a.data(), static_cast<int>(h.size()));
    return a;
}

std::vector<float> run_argument(const std::vector<float> &h)
{
    std::vector<float> p(h.size(), -99.0f);
    argument(h.data(), p.data(), static_cast<int>(h.size()));
    return p;
}

TEST(spectra, worked_examples)
{
    // x = (1, 2, 3, 4): H = (10, -4, -2, 0), F = (10, -2+2i, -2, -2-2i).
    const std::vector<float> h = {10, -4, -2, 0};
    // Element 1 pairs -4 with its mirror 0: sqrt((16 + 0) / 2) = 2.8284271. Element 3 has the same
    // pair, hence the same amplitude.
    EXPECT_TRUE(same_bits(run_spectr(h), {10, 2.8284271f, 2, 2.8284271f}));
    // Element 2 is +0 / -4; element 1 is -pi/4 although F[1] lies in the
    // second quadrant.
    EXPECT_TRUE(same_bits(run_argument(h), {0, -0.78539819f, -0.0f, 0.78539819f}));

    const std::vector<float> x = {1, 2, 3, 4};
    std::vector<float> out(4, -99.0f);
    ASSERT_EQ(spectr_har(x.data(), out.data(), 4), 0);
    // The spectrum is divided by 4 first, so 10 becomes 2.5 and 2.8284271 becomes 0.70710677. The
    // phases below do not change, as the divisor cancels in the quotient.
    EXPECT_TRUE(same_bits(out, {2.5f, 0.70710677f, 0.5f, 0.70710677f}));
    ASSERT_EQ(argument_har(x.data(), out.data(), 4), 0);
    EXPECT_TRUE(same_bits(out, {0, -0.78539819f, -0.0f, 0.78539819f}));

    // x = (0, 1, 0, -1): every sum H[k] + H[N-k] is zero.
    const std::vector<float> h2 = {0, 2, 0, -2};
    EXPECT_TRUE(same_bits(run_spectr(h2), {0, 2, 0, 2}));
    EXPECT_TRUE(same_bits(run_argument(h2), {0, half_pi, half_pi, half_pi}));
    const std::vector<float> x2 = {0, 1, 0, -1};
    ASSERT_EQ(argument_har(x2.data(), out.data(), 4), 0);
    EXPECT_TRUE(same_bits(out, {0, half_pi, half_pi, half_pi}));
}

TEST(spectra, amplitude_rules)
{
    // Its square, 9e76, is beyond float but well within double, where spectr does its arithmetic.
    const float big = 3.0e38f;
    const std::vector<spectrum_case> cases = {
        {"element 0 alone", {-3}, {3}},
        {"negative zero at element 0", {-0.0f}, {0.0f}},
        {"pair: element 1 is its own mirror", {1, -2}, {1, 2}},
        {"middle element is its own mirror", {1, 5, -7, 5}, {1, 5, 7, 5}},
        {"no overflow near the largest float", {-big, big, -big}, {big, big, big}},
        {"infinity and NaN pass through", {inf, nan_f, 1}, {inf, nan_f, nan_f}},
    };
    for (const spectrum_case &c : cases) {
        const std::vector<float> got = run_spectr(c.in);
        // An expected NaN accepts any NaN, since its payload is not part of the rule; other values
        // compare by bits, which tells +0 from -0. The loop runs over out, so out must not be
        // longer than in.
        for (std::size_t k = 0; k < c.out.size(); k++) {
            if (std::isnan(c.out[k]))
                EXPECT_TRUE(std::isnan(got[k])) << c.what << ", element " << k;
            else
                EXPECT_EQ(bits(got[k]), bits(c.out[k]))
                    << c.what << ", element " << k << ": " << describe(got[k]);
        }
    }
}

TEST(spectra, phase_rules)
{
    // With 1 and -below_one the sum is 2^-24 and the quotient about -2^25. Its arctangent stops
    // about 3e-8 short of -pi/2, enough to round to the float next to the constant.
    const float below_one = from_bits(0x3F7FFFFF); // 0.99999994
    const std::vector<spectrum_case> cases = {
        {"element 0 is +0 whatever it holds", {5}, {0}},
        {"element 0 is +0 for a negative zero", {-0.0f}, {0}},
        {"pair, zero element 1", {3, 0}, {0, half_pi}},
        {"pair, negative zero element 1", {3, -0.0f}, {0, half_pi}},
        {"pair, positive element 1", {3, 2}, {0, 0}},
        {"pair, negative element 1", {3, -2}, {0, -0.0f}},
        {"zero sums, either sign of the numerator", {0, 1, -1}, {0, half_pi, half_pi}},
        {"both elements zero", {1, 0.0f, -0.0f}, {0, half_pi, half_pi}},
        {"sum not a number", {0, nan_f, 1}, {0, half_pi, half_pi}},
        {"infinities of opposite sign", {0, inf, -inf}, {0, half_pi, half_pi}},
        // The steepest quotient two floats can give, about 2^25, stays one
        // float inside the constant.
        {"steepest finite quotient",
         {0, 1, -below_one},
         {0, from_bits(0xBFC90FDA), from_bits(0x3FC90FDA)}},
    };
    // No NaN is expected here, because argument turns a NaN sum into half_pi, so whole vectors can
    // be compared.
    for (const spectrum_case &c : cases)
        EXPECT_TRUE(same_bits(run_argument(c.in), c.out)) << c.what;
}

TEST(spectra, phases_stay_within_the_constant)
{
    const std::vector<float> h = random_samples(4096, 3);
    const std::vector<float> p = run_argument(h);
    for (float v : p) {
        // half_pi lies slightly above the true pi/2, so an arctangent rounded to float can reach
        // it but not pass it.
        EXPECT_LE(v, half_pi);
        EXPECT_GE(v, -half_pi);
    }
}

TEST(spectra, norm_data_divides_by_the_count)
{
    // Only the first three elements fall under the count of 3; the large value and the smallest
    // subnormal after them show that nothing beyond is touched.
    std::vector<float> d = {1, 2, -0.0f, 3e38f, from_bits(1)};
    norm_data(d.data(), 3);
    EXPECT_TRUE(same_bits(d, {1.0f / 3, 2.0f / 3, -0.0f, 3e38f, from_bits(1)}));
    std::vector<float> e = {1, 2, 3};
    // For a count of zero or less the loop never runs, so nothing is divided by zero.
    norm_data(e.data(), 0);
    norm_data(e.data(), -3);
    EXPECT_TRUE(same_bits(e, {1, 2, 3}));
}

// The _har routines divide by N before taking amplitude and phase, so on a
// normalised spectrum they give exactly what spectr and argument give.
TEST(spectra, har_routines_match_the_steps)
{
    for (int n = 1; n <= 1024; n *= 2) {
        const std::vector<float> x = random_samples(n, 60u + static_cast<std::uint32_t>(n));
        std::vector<float> h = x;
        ASSERT_EQ(fht(h.data(), n), 0);
        // The division must come before the amplitude, as in the _har routines; dividing
        // afterwards could round differently and break the exact match.
        norm_data(h.data(), n);
        std::vector<float> a(n), p(n);
        ASSERT_EQ(spectr_har(x.data(), a.data(), n), 0);
        ASSERT_EQ(argument_har(x.data(), p.data(), n), 0);
        EXPECT_TRUE(same_bits(a, run_spectr(h))) << "N = " << n;
        EXPECT_TRUE(same_bits(p, run_argument(h))) << "N = " << n;
    }
}

TEST(spectra, har_routines_keep_their_input_and_may_write_over_it)
{
    const int n = 256;
    const std::vector<float> x = random_samples(n, 8);
    std::vector<float> keep = x, a(n), p(n);
    ASSERT_EQ(spectr_har(keep.data(), a.data(), n), 0);
    ASSERT_EQ(argument_har(keep.data(), p.data(), n), 0);
    EXPECT_TRUE(same_bits(keep, x));

    // spectr itself could not work in place: a[1] would overwrite h[1] before element n - 1 reads
    // it as its mirror. The _har routines can because they transform a scratch copy and write the
    // output last.
    std::vector<float> in_place = x;
    ASSERT_EQ(spectr_har(in_place.data(), in_place.data(), n), 0);
    EXPECT_TRUE(same_bits(in_place, a));
    in_place = x;
    ASSERT_EQ(argument_har(in_place.data(), in_place.data(), n), 0);
    EXPECT_TRUE(same_bits(in_place, p));
}

// Amplitudes are |F[k]| / N with F from an independent spectrum.
TEST(spectra, amplitude_of_a_sine)
{
    // The sine makes exactly 50 cycles in 1024 samples, so only elements 50 and 974 are nonzero.
    // After division by N they are 1/2 in size with opposite signs, giving sqrt((0.25 + 0.25) / 2)
    // = 0.5 at both.
    const int n = 1024;
    std::vector<float> x(n);
    for (int i = 0; i < n; i++)
        x[i] = static_cast<float>(std::sin(2 * 3.14159265358979323846 * 50 * i / n));
    std::vector<float> a(n);
    ASSERT_EQ(spectr_har(x.data(), a.data(), n), 0);
    for (int k = 0; k < n; k++) {
        const double want = (k == 50 || k == n - 50) ? 0.5 : 0.0;
        EXPECT_NEAR(a[k], want, 1e-6) << "k = " << k;
    }
}

} // namespace
