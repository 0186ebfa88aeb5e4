// dht_exact_test.cpp - the optimised direct transform against the plain
// transcription in reference.cpp, to the bit, for every count up to 80 and
// larger ones with random and special inputs; and its vector sine and cosine
// against the C library over float angles where rounding is hardest.
#include "exact_util.h"
#include "reference.h"

#include "drivers.h"
#include "kernels.h"

#include <cmath>
#include <vector>

namespace {

TEST(dht_exact, every_case_with_every_kernel_kind)
{
    for (simd_kind kind : kinds_here())
        for (const exact_case &c : dht_exact_cases())
            ASSERT_EQ(check_against_reference(reference_dht, dht_kind, case_input(c), kind), -1)
                << case_name(c) << ", " << kind_name(kind);
}

// The sweep with its rows bucketed from any row on: from row 0 (every row
// bucketed, row 0 included), from a middle row, from the last, and past the
// block length, where bucketed rows skip blocks and the ring of buckets wraps
// many times.  The sweep runs before the reference (check_against_reference
// says why).
TEST(dht_exact, sweep_bucketed_from_any_row)
{
    const struct {
        int n;
        int bucket_from;
    } cases[] = {{300, 0}, {300, 1}, {300, 150}, {300, 299}, {2000, 7}, {8200, 8192}};
    for (const auto &c : cases) {
        const std::vector<float> x = random_samples(c.n, 31u);
        const float w = static_cast<float>(2.0 * library_pi_f() / c.n);
        std::vector<std::vector<float>> got;
        for (simd_kind kind : kinds_here()) {
            got.emplace_back(c.n);
            ASSERT_TRUE(dht_sweep(x.data(), c.n, w, got.back().data(), kind, c.bucket_from));
        }
        std::vector<float> want = x;
        ASSERT_EQ(reference_dht(want.data(), c.n), 0);
        for (std::size_t k = 0; k < got.size(); k++)
            EXPECT_EQ(first_difference(got[k], want), -1)
                << "n = " << c.n << ", bucketed from " << c.bucket_from << ", "
                << kind_name(kinds_here()[k]);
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

TEST(dht_sincos, equals_libm_where_rounding_is_hardest)
{
    if (simd_level() < SIMD_AVX2)
        GTEST_SKIP() << "no AVX2 on this CPU";
    for (const std::vector<float> &a : sincos_angle_sets()) {
        const long at = first_sincos_difference(a);
        EXPECT_EQ(at, -1) << "angle " << (at >= 0 ? describe(a[at]) : "");
    }
}
#endif

} // namespace
