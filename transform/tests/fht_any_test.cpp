// fht_any_test.cpp - the fast Hartley transform at counts that are not
// powers of two: accuracy against independently computed spectra, and the
// spectrum and Fourier routines built on fht at such counts (the round trip:
// fht_test.cpp; negative counts: below_range_test.cpp).
#include "test_util.h"
#include "velkor.h"

#include <cmath>
#include <vector>

namespace {

const double accuracy = 3e-7; // of the largest exact |H[k]|

bool power_of_two(int n)
{
    return (n & (n - 1)) == 0;
}

// Every count from 3 to 160 that is not a power of two: each radix and their
// mixtures, even counts (samples paired) and odd ones, the direct passes of
// the primes up to 61 (37, 41, ... 61 and their multiples), and Rader's
// permutation for the primes above and their doubles (67, 134, ...).
TEST(fht_any, every_count_to_160_against_direct_sum)
{
    for (int n = 3; n <= 160; n++) {
        if (power_of_two(n))
            continue;
        std::vector<float> x = random_samples(n, 7000u + static_cast<std::uint32_t>(n));
        const std::vector<long double> want = reference_hartley(x);
        ASSERT_EQ(fht(x.data(), n), 0) << "N = " << n;
        EXPECT_LE(relative_deviation(x.data(), want), accuracy) << "N = " << n;
    }
}

// Besides: 1369 = 37^2, 1681 = 41^2 and 4418 = 2 47^2, squares of primes
// past the radices up to 31, which the passes of primes up to 61 now take;
// 4489 = 67^2, the square of a prime above 61, by the columns of 67 with
// the twiddles of Cooley and Tukey's maps (and 2 67^2, the transforms
// across by two maps, below); the first counts
// of the chirp with a prime factor above 61 in a count that is neither a
// prime nor twice one (3 67, 4 67, 6 67); twice a prime, padded (2 1031)
// and cyclic (2 257).  Then odd counts by the columns of their first level
// (m = n / p, always odd; p its largest prime factor): 3 columns of p = 7
// (sums one output at a time) and of p = 11 (the first taken across the
// outputs), of 31 (the vector kernel's tail of eight lanes), 59 and 61; 5
// and 7 columns (four through the kernel of four columns, the rest across)
// of 11, 37 and 61; 9 and 11 columns, whose transforms are no longer one
// pass together (9 37, 11 61).  One column, the primes up to 61 alone, and
// 3 columns of 37 to 53 are among the counts to 160.  Last, Rader's
// permutation inside a composite length: a prime whose P - 1 is smooth
// (3 67, 4 67 and 6 67 above: cyclic, odd and paired) and one whose P - 1
// is not (3 167, 2 5 167: zero-padded), with cofactors 3, 5 and 15; and
// odd products of two primes above 61, the transforms across the larger
// one's columns by Rader's permutation of the smaller: 67 71 (both
// convolutions cyclic) and 83 89 (the one across zero-padded); and 2 31 83,
// even, by the columns of 83 for the costly radix 31 of its cofactor.
TEST(fht_any, named_counts_against_direct_sum)
{
    for (int n : {3,    5,    6,    7,    12,      100,     997,     1000,        1023,    1025,
                  1369, 1681, 4418, 4489, 201,     268,     402,     2062,        514,     21,
                  33,   93,   177,  183,  55,      185,     305,     77,          259,     427,
                  333,  671,  501,  1670, 15 * 67, 67 * 71, 83 * 89, 2 * 31 * 83, 2 * 4489})
        for (std::uint32_t seed = 1; seed <= 2; seed++) {
            std::vector<float> x = random_samples(n, seed * 131u + static_cast<std::uint32_t>(n));
            const std::vector<long double> want = reference_hartley(x);
            ASSERT_EQ(fht(x.data(), n), 0) << "N = " << n;
            EXPECT_LE(relative_deviation(x.data(), want), accuracy)
                << "N = " << n << ", seed " << seed;
        }
}

TEST(fht_any, impulses_give_their_cas_rows)
{
    // A unit impulse at position p has the spectrum cas(2 pi k p / N), so a
    // wrong twiddle or a mixed-up output index shows as a large error in
    // one element rather than a small one spread over all.
    for (int n : {6, 15, 37, 45, 74, 83})
        for (int at = 0; at < n; at++)
            ASSERT_TRUE(impulse_gives_cas_row(fht, n, at, 3e-7));
}

#ifdef VELKOR_HAVE_FFTW
// 3^10, 7 11 13 17 and 5^8 (odd splits, the last with levels split for the
// cache), 37 3^10 (a first level of p = 37 split for the cache, every
// column's sums taken across its outputs), the primes 65537 (cyclic at
// n - 1), 100003 and 999983 (zero-padded convolutions), 2 * 65537 and
// 2 * 100003 (twice a prime, cyclic and padded), 10^5 and 10^6 (paired,
// smooth); 3 65537, 5 4099 and 2 3 10007
// (Rader's permutation inside a composite length: cyclic, padded, and
// padded with the samples paired); the benchmark's other counts
// (1536 = 3 2^9, 4095 = 3^2 5 7 13, 3 2^16 and 2 3 5 7 11 13 17, paired
// and odd splits of every small prime); two primes, 251 257 and 509 521
// (the smaller's convolution cyclic, then padded), and with a smooth
// cofactor, the transforms across by two index maps: 2 67 71, 2 251 257
// (paired samples no longer), 5 83 89 (padded) and 7 73 521; 4 65537 by
// the columns of an even count's prime; 257^2 and 3 257^2 by the columns
// of 257 with twiddles; 67 71 73 by the chirp convolution; and 10^7,
// the largest count the
// accuracy is promised at; one test per count, so they can run side by side.
class fht_any_large : public ::testing::TestWithParam<int> {};

TEST_P(fht_any_large, against_fftw)
{
    const int n = GetParam();
    std::vector<float> x = random_samples(n, 99u + static_cast<std::uint32_t>(n));
    const std::vector<long double> want = fftw_hartley(x);
    ASSERT_EQ(fht(x.data(), n), 0);
    EXPECT_LE(relative_deviation(x.data(), want), accuracy);
}

INSTANTIATE_TEST_SUITE_P(counts, fht_any_large,
                         ::testing::Values(59049, 17017, 390625, 2184813, 65537, 100003, 131074,
                                           200006, 100000, 1000000, 999983, 196611, 20495, 60042,
                                           1536, 4095, 196608, 510510, 251 * 257, 509 * 521,
                                           2 * 67 * 71, 2 * 251 * 257, 5 * 83 * 89, 7 * 73 * 521,
                                           4 * 65537, 257 * 257, 3 * 257 * 257, 67 * 71 * 73,
                                           10000000));
#endif

// The Fourier transform of x from its exact Hartley spectrum h.
void reference_fourier(const std::vector<long double> &h, std::vector<long double> *re,
                       std::vector<long double> *im)
{
    const std::size_t n = h.size();
    re->resize(n);
    im->resize(n);
    for (std::size_t k = 0; k < n; k++) {
        const long double mirror = h[(n - k) % n];
        (*re)[k] = (h[k] + mirror) / 2;
        (*im)[k] = (mirror - h[k]) / 2;
    }
}

long double largest_magnitude(const std::vector<long double> &v)
{
    long double m = 0;
    for (long double e : v)
        m = std::fmax(m, std::fabs(e));
    return m;
}

TEST(fht_any, spectra_and_fourier_routines_take_any_count)
{
    for (int n : {7, 997, 1000}) {
        const std::vector<float> x = random_samples(n, 3u + static_cast<std::uint32_t>(n));
        const std::vector<long double> h = reference_hartley(x);
        std::vector<long double> re, im;
        reference_fourier(h, &re, &im);
        const double scale = static_cast<double>(largest_magnitude(h));

        std::vector<float> a(n), p(n), r(n), i(n), back(n);
        ASSERT_EQ(spectr_har(x.data(), a.data(), n), 0) << n;
        ASSERT_EQ(argument_har(x.data(), p.data(), n), 0) << n;
        ASSERT_EQ(furie_har(x.data(), r.data(), i.data(), n), 0) << n;
        ASSERT_EQ(furie_inv(back.data(), r.data(), i.data(), n), 0) << n;
        for (int k = 0; k < n; k++) {
            const double want_re = static_cast<double>(re[k]);
            const double want_im = static_cast<double>(im[k]);
            EXPECT_NEAR(a[k], std::hypot(want_re, want_im) / n, accuracy * scale / n)
                << "N " << n << ", k " << k;
            EXPECT_NEAR(r[k], want_re, accuracy * scale) << "N " << n << ", k " << k;
            EXPECT_NEAR(i[k], want_im, accuracy * scale) << "N " << n << ", k " << k;
            // The folded phase is well conditioned only away from Re F = 0.
            if (k > 0 && std::fabs(want_re) > 0.01 * scale) {
                EXPECT_NEAR(p[k], std::atan(want_im / want_re), 1e-4) << "N " << n << ", k " << k;
            }
        }
        EXPECT_EQ(bits(p[0]), 0u);
        EXPECT_LE(round_trip_error(x, back), 3e-7) << "N " << n;
    }
}

} // namespace
