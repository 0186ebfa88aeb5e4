// dht_exact_test.cpp - the optimised direct transform against the plain
// transcription in reference.cpp, to the bit, for every count up to 80 and
// larger ones with random and special inputs; and its vector sine and cosine
// against the C library over float angles where rounding is hardest.
#include "exact_util.h"
#include "reference.h"

#include "../src/dht_kernels.h"

#include <cmath>
#include <vector>

namespace {

long check_dht(const std::vector<float> &x, simd_kind kind)
{
    std::vector<float> want = x;
    std::vector<float> got = x;
    const int n = static_cast<int>(x.size());
    if (reference_dht(want.data(), n) != 0 || dht_kind(got.data(), n, kind) != 0)
        return -2;
    return first_difference(got, want);
}

TEST(DhtExact, EveryCountUpTo80)
{
    for (simd_kind kind : kinds_here())
        for (int n = 0; n <= 80; n++)
            ASSERT_EQ(check_dht(random_samples(n, 11u + n), kind), -1) << "n = " << n << ", " << kind_name(kind);
}

TEST(DhtExact, LargerCounts)
{
    for (simd_kind kind : kinds_here())
        for (int n : {127, 256, 1000, 1024, 1031, 2048})
            ASSERT_EQ(check_dht(random_samples(n, 5u), kind), -1) << "n = " << n << ", " << kind_name(kind);
}

// More rows than products in one block of the sweep: rows whose first terms
// after j = 0 lie blocks later.
TEST(DhtExact, CountAboveOneSweepBlock)
{
    for (simd_kind kind : kinds_here())
        ASSERT_EQ(check_dht(random_samples(8200, 21u), kind), -1) << kind_name(kind);
}

// The sweep with its rows bucketed from any row on: from row 0 (every row
// bucketed, row 0 included), from a middle row, from the last, and past the
// block length, where bucketed rows skip blocks and the ring of buckets wraps
// many times.
TEST(DhtExact, SweepBucketedFromAnyRow)
{
    const struct {
        int n;
        int bucket_from;
    } cases[] = {{300, 0}, {300, 1}, {300, 150}, {300, 299}, {2000, 7}, {8200, 8192}};
    for (const auto &c : cases) {
        const std::vector<float> x = random_samples(c.n, 31u);
        std::vector<float> want = x;
        ASSERT_EQ(reference_dht(want.data(), c.n), 0);
        const float w = static_cast<float>(2.0 * library_pi_f() / c.n);
        for (simd_kind kind : kinds_here()) {
            std::vector<float> got(c.n);
            ASSERT_TRUE(dht_sweep(x.data(), c.n, w, got.data(), kind, c.bucket_from));
            EXPECT_EQ(first_difference(got, want), -1)
                << "n = " << c.n << ", bucketed from " << c.bucket_from << ", " << kind_name(kind);
        }
    }
}

TEST(DhtExact, SpecialValues)
{
    for (simd_kind kind : kinds_here()) {
        for (int n : {1, 2, 3, 4, 5, 8, 17, 64, 333}) {
            ASSERT_EQ(check_dht(special_samples(n, 9u), kind), -1) << "n = " << n << ", " << kind_name(kind);
            ASSERT_EQ(check_dht(random_bit_patterns(n, 13u), kind), -1) << "n = " << n << ", " << kind_name(kind);
        }
        for (float v : special_values())
            ASSERT_EQ(check_dht(std::vector<float>(9, v), kind), -1) << "value " << describe(v);
    }
}

#if VELKOR_HAVE_DHT_AVX2
// The vector sine and cosine of each float angle t against the C library,
// four at a time; the index of the first differing angle, or -1.
long first_sincos_difference(const std::vector<float> &angles)
{
    for (std::size_t k = 0; k + 4 <= angles.size(); k += 4) {
        double t[4], s[4], c[4];
        for (int l = 0; l < 4; l++)
            t[l] = angles[k + l];
        dht_sincos_avx2(t, s, c);
        for (int l = 0; l < 4; l++) {
            const double ws = std::sin(t[l]), wc = std::cos(t[l]);
            if (std::memcmp(&ws, &s[l], sizeof ws) != 0 || std::memcmp(&wc, &c[l], sizeof wc) != 0)
                return static_cast<long>(k + l);
        }
    }
    return -1;
}

// Every float in a window of 2^20 floats around a point.
std::vector<float> window_around(float centre)
{
    std::vector<float> a;
    const std::uint32_t mid = bits(centre);
    for (std::uint32_t u = mid - (1u << 19); u < mid + (1u << 19); u++)
        a.push_back(from_bits(u));
    return a;
}

TEST(DhtSinCos, EqualsLibmWhereRoundingIsHardest)
{
    if (simd_level() < SIMD_AVX2)
        GTEST_SKIP() << "no AVX2 on this CPU";
    // Around the quadrant boundaries the reduction cancels most, around
    // pi/4 the two polynomials meet, near 2^20 the lanes stop.
    for (float centre : {0.7853982f, 1.5707964f, 3.1415927f, 4.712389f, 710.0f, 102943.7f,
                         1048575.0f, 1e-3f}) {
        const std::vector<float> a = window_around(centre);
        const long at = first_sincos_difference(a);
        EXPECT_EQ(at, -1) << "angle " << (at >= 0 ? describe(a[at]) : "");
    }
    // And 2^22 angles spread over every exponent below 2^20.
    std::vector<float> spread;
    std::uint32_t state = 17u;
    const std::uint32_t top = bits(1048576.0f);
    while (spread.size() < (1u << 22)) {
        const std::uint32_t u = next_random(&state) % top;
        spread.push_back(from_bits(u));
    }
    const long at = first_sincos_difference(spread);
    EXPECT_EQ(at, -1) << "angle " << (at >= 0 ? describe(spread[at]) : "");
}
#endif

} // namespace
